#include "client/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "client/arguments.h"
#include "client/diagnosis.h"
#include "client/event_stream.h"
#include "client/font_table.h"
#include "client/http_exchange.h"
#include "client/interruption.h"
#include "client/output_target.h"
#include "client/partial_file.h"
#include "client/service_finder.h"
#include "client/signed_url.h"
#include "client/terminal_text.h"
#include "release/release.h"

namespace vlet::client {
namespace {

using namespace std::chrono_literals;

// Once the service is found, a request may take longer than a probe: a list over a cold
// disk, a large file from a slow one.
constexpr Timeouts kRequestTimeouts{2s, 30s};

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Messages may carry the service's texts: shown escaped, they cannot drive the terminal.
int reportFailure(const Error& error) {
  std::fprintf(stderr, "vlet-client: %s\n", terminalText(error.text).c_str());
  return kExitFailure;
}

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

struct Signer {
  KeyOrigin origin;
  SignKey key;
};

Result<Signer> loadSigner(const Arguments& arguments, const ClientEnvironment& environment) {
  auto origin = locateKey(environment.key, arguments.keyFile);
  if (!origin) return propagate(origin);
  auto key = readKey(*origin);
  if (!key) return propagate(key);
  return Signer{std::move(*origin), *key};
}

Result<std::string> makeTarget(std::string_view path, const QueryParameters& parameters,
                               const Signer& signer, std::int64_t now) {
  auto random = freshRandomText();
  if (!random) return propagate(random);
  return signedTarget(path, parameters, signer.key, now, *random);
}

// The port whose service proves that it holds our key, or why there is none.
Result<int> requireService(const Signer& signer) {
  auto search = searchService(signer.key);
  if (!search) return propagate(search);
  return provenPort(*search, signer.origin.name);
}

// What the service's refusal of a signed request means, as one line.
Error refusal(const Answer& answer, const Signer& signer) {
  const std::string_view text = errorText(answer);
  if (answer.status != 500) return {"unexpected answer: status " + std::to_string(answer.status)};
  if (text == "sign wrong")
    return {"the service refused the key from " + signer.origin.name +
            " (sign wrong); 'vlet-client status' tells more"};
  if (text == "time wrong")
    return {
        "the service refused our time, so the clocks differ (time wrong); 'vlet-client "
        "status' tells by how much"};
  return {std::string(text.substr(0, text.find('\n')))};
}

// Finds the service and sends one signed request there, with the answer's body kept.
Result<Answer> signedFetch(const Signer& signer, std::string_view path,
                           const QueryParameters& parameters = {}) {
  auto port = requireService(signer);
  if (!port) return propagate(port);
  auto target = makeTarget(path, parameters, signer, unixNow());
  if (!target) return propagate(target);
  auto answer = fetch(*port, *target, kRequestTimeouts);
  if (!answer) return propagate(answer);
  if (answer->status != 200) return std::unexpected(refusal(*answer, signer));
  return answer;
}

int runStatus(const Arguments& arguments, const ClientEnvironment& environment) {
  auto signer = loadSigner(arguments, environment);
  if (!signer) return reportFailure(signer.error());
  auto search = searchService(signer->key);
  if (!search) return reportFailure(search.error());
  Result<Answer> signedAnswer = fail("not sent");
  const std::int64_t now = unixNow();
  if (const PortProbe* proven = search->first(PortAnswer::kProven)) {
    auto target = makeTarget("/font/version", {}, *signer, now);
    signedAnswer = target ? fetch(proven->port, *target, kProbeTimeouts) : propagate(target);
  }
  const Diagnosis diagnosis = diagnose(*search, signedAnswer, now, signer->origin.name);
  std::printf("port:    %s\nversion: %s\nstatus:  %s\n",
              diagnosis.ports.empty() ? "none" : portList(diagnosis.ports).c_str(),
              diagnosis.version.empty() ? "unknown" : terminalText(diagnosis.version).c_str(),
              terminalText(diagnosis.explanation).c_str());
  return diagnosis.verdict == Verdict::kFine ? 0 : kExitFailure;
}

int runList(const Arguments& arguments, const ClientEnvironment& environment) {
  auto signer = loadSigner(arguments, environment);
  if (!signer) return reportFailure(signer.error());
  auto answer = signedFetch(*signer, "/font/list");
  if (!answer) return reportFailure(answer.error());
  if (arguments.json) {
    writeOut(answer->body);
    return 0;
  }
  auto rows = parseFontList(answer->body);
  if (!rows) return reportFailure(rows.error());
  writeOut(formatFontTable(std::move(*rows)));
  return 0;
}

// Shows the progress bar while a download runs, and ends its line once it is over, also
// when the download fails, so a message after it starts on a line of its own.
class ProgressBar {
 public:
  explicit ProgressBar(bool shown) : shown_(shown) {}
  ~ProgressBar() {
    if (!drawn_) return;
    std::fputc('\n', stderr);
    setProgressLineOpen(false);
  }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  Progress callback() {
    if (!shown_) return {};
    return [this](std::uint64_t received, std::optional<std::uint64_t> total) {
      std::string line = progressLine(received, total);
      // Redraw only what changed: a large file arrives in thousands of pieces.
      if (line == last_) return;
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
      last_ = std::move(line);
      drawn_ = true;
      setProgressLineOpen(true);
    };
  }

 private:
  bool shown_;
  bool drawn_ = false;
  std::string last_;
};

// Sends the file request to the service and hands the body to `sink`.
Result<Answer> fetchFont(int port, const Arguments& arguments, const Signer& signer,
                         bool showProgress, const BodySink& sink) {
  auto target = makeTarget("/font/file", {{"fn", arguments.fontName}}, signer, unixNow());
  if (!target) return propagate(target);
  Result<Answer> answer;
  {
    ProgressBar bar(showProgress);
    answer = download(port, *target, kRequestTimeouts, sink, bar.callback());
  }
  if (!answer) return propagate(answer);
  if (answer->status != 200) return std::unexpected(refusal(*answer, signer));
  return answer;
}

Result<void> downloadToStandardOutput(int port, const Arguments& arguments, const Signer& signer,
                                      bool showProgress) {
  auto answer = fetchFont(port, arguments, signer, showProgress,
                          [](std::span<const char> piece) -> Result<void> {
                            if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
                              return fail("write standard output: cannot write");
                            return {};
                          });
  if (!answer) return propagate(answer);
  if (std::fflush(stdout) != 0) return fail("write standard output: cannot write");
  return {};
}

// Downloads into a temporary file beside where the font goes, which an interruption removes,
// and gives it its name once it is whole.
Result<void> downloadToFile(int port, const Arguments& arguments, const Signer& signer,
                            bool showProgress, const OutputTarget& output) {
  const std::filesystem::path beside =
      output.kind == OutputTarget::Kind::kFolder
          ? output.path / pathFromUtf8(arguments.fontName).filename()
          : output.path;
  auto partial = PartialFile::createBeside(utf8FromPath(beside));
  if (!partial) return propagate(partial);
  const RemoveOnInterrupt removal(partial->temporaryPath());
  auto answer = fetchFont(port, arguments, signer, showProgress,
                          [&](std::span<const char> piece) { return partial->write(piece); });
  if (!answer) return propagate(answer);
  if (output.kind == OutputTarget::Kind::kFile) return partial->commit();
  auto path =
      fileInFolder(output.path, dispositionFileName(answer->disposition), arguments.fontName);
  if (!path) return propagate(path);
  return partial->commitAs(utf8FromPath(*path));
}

Result<void> downloadFont(const Arguments& arguments, const Signer& signer, bool showProgress) {
  // Where the font goes is settled before anything is asked of the service.
  auto output = checkOutputTarget(arguments.output);
  if (!output) return propagate(output);
  auto port = requireService(signer);
  if (!port) return propagate(port);
  if (output->kind == OutputTarget::Kind::kStandardOutput)
    return downloadToStandardOutput(*port, arguments, signer, showProgress);
  return downloadToFile(*port, arguments, signer, showProgress, *output);
}

int runFile(const Arguments& arguments, const ClientEnvironment& environment) {
  auto signer = loadSigner(arguments, environment);
  if (!signer) return reportFailure(signer.error());
  auto downloaded = downloadFont(arguments, *signer, environment.errorIsTerminal);
  if (!downloaded) return reportFailure(downloaded.error());
  return 0;
}

int runUrl(const Arguments& arguments, const ClientEnvironment& environment) {
  auto signer = loadSigner(arguments, environment);
  if (!signer) return reportFailure(signer.error());
  auto port = requireService(*signer);
  if (!port) return reportFailure(port.error());
  auto target = makeTarget(arguments.urlPath, arguments.parameters, *signer, unixNow());
  if (!target) return reportFailure(target.error());
  std::printf("http://127.0.0.1:%d%s\n", *port, target->c_str());
  return 0;
}

// A stream that drops is opened again after kFirstReopenDelay, and after twice as long each
// time a try does not get as far as `ready`, up to kLastReopenDelay.
constexpr std::chrono::milliseconds kFirstReopenDelay = 500ms;
constexpr std::chrono::milliseconds kLastReopenDelay = 30s;
// The service sends a comment every 15 s: a stream silent for three of them has dropped.
constexpr Timeouts kStreamTimeouts{2s, 45s};

// A delay as "0.5 s" or "30 s".
std::string secondsText(std::chrono::milliseconds delay) {
  const auto ms = delay.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) text += "." + std::to_string(ms % 1000 / 100);
  return text + " s";
}

// What one stream did: whether it got as far as `ready`, and why it ended (a stream always
// ends in an error: the service closes it only when it stops or drops the reader).
struct StreamRun {
  bool ready = false;
  Error end;
};

// Prints the stream's batches of changes until it ends; lastId is the id of the last event
// seen, sent with the next stream so that the service tells of changes made in between.
StreamRun followStream(const Signer& signer, std::string& lastId, bool again) {
  StreamRun run;
  auto port = requireService(signer);
  if (!port) return {false, port.error()};
  QueryParameters query;
  if (!lastId.empty()) query.emplace_back("lastEventId", lastId);
  auto target = makeTarget("/font/events", query, signer, unixNow());
  if (!target) return {false, target.error()};
  EventStreamParser parser;
  auto take = [&](std::span<const char> piece) -> Result<void> {
    auto events = parser.feed(std::string_view(piece.data(), piece.size()));
    if (!events) return propagate(events);
    for (const StreamEvent& event : *events) {
      if (event.type == "ready") {
        run.ready = true;
        if (!event.id.empty()) lastId = event.id;
        if (again)
          std::fputs("vlet-client: watching again\n", stderr);
        else
          std::fprintf(stderr, "vlet-client: watching the fonts of the service on port %d\n",
                       *port);
        continue;
      }
      if (event.type != "fonts") continue;
      auto line = describeChange(event.data);
      if (!line) continue;
      if (!event.id.empty()) lastId = event.id;
      std::printf("%s\n", line->c_str());
      std::fflush(stdout);
    }
    return {};
  };
  auto answer = stream(*port, *target, kStreamTimeouts, take);
  if (!answer) return {run.ready, answer.error()};
  if (answer->status != 200) return {run.ready, refusal(*answer, signer)};
  return {run.ready, Error{"the service closed the stream"}};
}

// Follows the stream until interrupted; a failure before the first stream is watched ends the
// command as any command's failure does.
int runWatch(const Arguments& arguments, const ClientEnvironment& environment) {
  auto signer = loadSigner(arguments, environment);
  if (!signer) return reportFailure(signer.error());
  std::string lastId;
  bool watched = false;
  std::chrono::milliseconds delay = kFirstReopenDelay;
  for (;;) {
    const StreamRun run = followStream(*signer, lastId, watched);
    if (run.ready) delay = kFirstReopenDelay;
    watched = watched || run.ready;
    if (!watched) return reportFailure(run.end);
    std::fprintf(stderr, "vlet-client: %s; opening the stream again in %s\n",
                 terminalText(run.end.text).c_str(), secondsText(delay).c_str());
    std::this_thread::sleep_for(delay);
    delay = std::min(delay * 2, kLastReopenDelay);
  }
}

}  // namespace

int runClient(std::span<const std::string> arguments, const ClientEnvironment& environment) {
  auto parsed = parseArguments(arguments);
  if (!parsed) {
    std::fprintf(stderr, "vlet-client: %s\n%s", parsed.error().text.c_str(),
                 std::string(usageText()).c_str());
    return kExitUsage;
  }
  switch (parsed->command) {
    case Command::kHelp:
      writeOut(usageText());
      return 0;
    case Command::kVersion:
      std::printf("vlet-client %s\n", std::string(release::kVersion).c_str());
      return 0;
    case Command::kStatus:
      return runStatus(*parsed, environment);
    case Command::kList:
      return runList(*parsed, environment);
    case Command::kFile:
      return runFile(*parsed, environment);
    case Command::kUrl:
      return runUrl(*parsed, environment);
    case Command::kWatch:
      return runWatch(*parsed, environment);
  }
  return kExitFailure;
}

}  // namespace vlet::client
