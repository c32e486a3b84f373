#include "client/commands.h"

#include <cstdio>

#include "client/arguments.h"
#include "client/diagnosis.h"
#include "client/font_table.h"
#include "client/http_exchange.h"
#include "client/partial_file.h"
#include "client/service_finder.h"
#include "client/signed_url.h"

namespace vlet::client {
namespace {

using namespace std::chrono_literals;

// Once the service is found, a request may take longer than a probe: a list over a cold
// disk, a large file from a slow one.
constexpr Timeouts kRequestTimeouts{2s, 30s};

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int reportFailure(const Error& error) {
  std::fprintf(stderr, "vlet-client: %s\n", error.text.c_str());
  return kExitFailure;
}

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

struct Signer {
  KeyOrigin origin;
  SignKey key;
};

Result<Signer> loadSigner(const Arguments& arguments, const ClientEnvironment& environment) {
  auto origin = locateKey(environment.key, arguments.keyFile);
  if (!origin) return std::unexpected(origin.error());
  auto key = readKey(*origin);
  if (!key) return std::unexpected(key.error());
  return Signer{std::move(*origin), *key};
}

Result<std::string> makeTarget(std::string_view path, const QueryParameters& parameters,
                               const Signer& signer, std::int64_t now) {
  auto random = freshRandomText();
  if (!random) return std::unexpected(random.error());
  return signedTarget(path, parameters, signer.key, now, *random);
}

std::string portList() {
  std::string list;
  for (int port : kServicePorts) list += (list.empty() ? "" : ", ") + std::to_string(port);
  return list;
}

Result<FoundService> requireService() {
  auto found = findService();
  if (!found) return fail("vlet is not running (no answer as vlet on ports " + portList() + ")");
  return std::move(*found);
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
  auto service = requireService();
  if (!service) return std::unexpected(service.error());
  auto target = makeTarget(path, parameters, signer, unixNow());
  if (!target) return std::unexpected(target.error());
  auto answer = fetch(service->port, *target, kRequestTimeouts);
  if (!answer) return std::unexpected(answer.error());
  if (answer->status != 200) return std::unexpected(refusal(*answer, signer));
  return answer;
}

int runStatus(const Arguments& arguments, const ClientEnvironment& environment) {
  auto service = findService();
  std::printf("port:    %s\n", service ? std::to_string(service->port).c_str() : "none");
  Diagnosis diagnosis;
  if (!service) {
    diagnosis = diagnose(std::nullopt, fail("not sent"), unixNow(), "");
  } else {
    auto signer = loadSigner(arguments, environment);
    if (!signer) {
      std::fflush(stdout);
      return reportFailure(signer.error());
    }
    const std::int64_t now = unixNow();
    auto target = makeTarget("/font/version", {}, *signer, now);
    Result<Answer> signedAnswer =
        target ? fetch(service->port, *target, kProbeTimeouts) : std::unexpected(target.error());
    diagnosis = diagnose(service->unsignedAnswer, signedAnswer, now, signer->origin.name);
  }
  std::printf("version: %s\nstatus:  %s\n",
              diagnosis.version.empty() ? "unknown" : diagnosis.version.c_str(),
              diagnosis.explanation.c_str());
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
    if (drawn_) std::fputc('\n', stderr);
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
      last_ = std::move(line);
      drawn_ = true;
    };
  }

 private:
  bool shown_;
  bool drawn_ = false;
  std::string last_;
};

Result<void> downloadFont(const Arguments& arguments, const Signer& signer, bool showProgress) {
  auto service = requireService();
  if (!service) return std::unexpected(service.error());
  auto target = makeTarget("/font/file", {{"fn", arguments.fontName}}, signer, unixNow());
  if (!target) return std::unexpected(target.error());
  auto partial = PartialFile::createBeside(arguments.output);
  if (!partial) return std::unexpected(partial.error());
  Result<Answer> answer;
  {
    ProgressBar bar(showProgress);
    answer = download(
        service->port, *target, kRequestTimeouts,
        [&](std::span<const char> piece) { return partial->write(piece); }, bar.callback());
  }
  if (!answer) return std::unexpected(answer.error());
  if (answer->status != 200) return std::unexpected(refusal(*answer, signer));
  return partial->commit();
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
  auto service = requireService();
  if (!service) return reportFailure(service.error());
  auto target = makeTarget(arguments.urlPath, arguments.parameters, *signer, unixNow());
  if (!target) return reportFailure(target.error());
  std::printf("http://127.0.0.1:%d%s\n", service->port, target->c_str());
  return 0;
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
      std::printf("vlet-client %s\n", std::string(kClientVersion).c_str());
      return 0;
    case Command::kStatus:
      return runStatus(*parsed, environment);
    case Command::kList:
      return runList(*parsed, environment);
    case Command::kFile:
      return runFile(*parsed, environment);
    case Command::kUrl:
      return runUrl(*parsed, environment);
  }
  return kExitFailure;
}

}  // namespace vlet::client
