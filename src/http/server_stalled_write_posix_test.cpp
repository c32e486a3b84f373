// The stalled-write limit: a client that takes none of its answer is dropped, one that takes it
// slowly is not. POSIX only for now: under Wine both cases fail (the client that reads nothing
// is not seen dropped, the slow reader is), and why is not yet understood; on Windows the
// limit rests on each 256 KiB write completing as the client takes its bytes, which Wine's
// emulation of overlapped sends may not follow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "http/process_measures.h"
#include "http/server.h"
#include "http/server_harness.h"
#include "testing/temp_file.h"

namespace vlet::http {
namespace {

using namespace std::chrono_literals;

// Routes with a large answer, from memory and from a file; each counts the requests it saw.
struct LargeAnswers {
  explicit LargeAnswers(std::size_t size) : bytes(randomBytes(size)), file("answer", bytes) {
    routes.add(
        "/memory",
        [this](Response& response, const Request&) {
          response.body = bytes;
          ++asked;
        },
        Work::kQuick);
    routes.add(
        "/file",
        [this, send = fileHandler(file.path().string(), 0)](Response& response,
                                                            const Request& request) {
          send(response, request);
          ++asked;
        },
        Work::kQuick);
  }

  const std::string bytes;
  testkit::TempFile file;
  RouteTable routes;
  std::atomic<int> asked = 0;
};

// Each asks for an answer far larger than the sockets hold and never reads: the server must
// drop it, and with it the answer (and its file), not keep them for as long as the client
// stays.
TEST(ServerLimits, AClientThatTakesNoneOfItsAnswerIsDropped) {
  LargeAnswers answers(8 << 20);
  Running server(answers.routes, {.stalledWrite = 200ms});
  for (const char* target : {"/memory", "/file"}) {
    SCOPED_TRACE(target);
    answers.asked = 0;
    Client client;
    client.setReceiveBuffer(16 << 10);
    client.connect(server.port());
    client.send(std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
    waitFor([&] { return answers.asked == 1; });  // its connection is open and answering
    waitFor([&] { return server.server().counters().openConnections == 0; });
    EXPECT_FALSE(testing_support::isFileOpen(answers.file.path()));
    EXPECT_FALSE(client.read().complete);
  }
}

// A client that reads a little at a time, well within the limit each time but for several
// times the limit in all, is served to the end.
TEST(ServerLimits, ASlowReaderIsServedToTheEnd) {
  constexpr auto kLimit = 1000ms;
  LargeAnswers answers(8 << 20);
  Running server(answers.routes, {.stalledWrite = kLimit});
  for (const char* target : {"/memory", "/file"}) {
    SCOPED_TRACE(target);
    Client client;
    client.setReceiveBuffer(16 << 10);
    client.connect(server.port());
    client.send(std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 3 * kLimit) {
      ASSERT_GT(client.readSome(16 << 10), 0u);
      std::this_thread::sleep_for(kLimit / 20);
    }
    const Reply reply = client.read();
    ASSERT_TRUE(reply.complete);
    EXPECT_TRUE(reply.body == answers.bytes);
  }
}

}  // namespace
}  // namespace vlet::http
