// The server over real loopback sockets: routing, framing, keep-alive, limits, streaming
// files and concurrency.
#include "http/server.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "http/process_measures.h"
#include "http/server_harness.h"
#include "testing/temp_file.h"

namespace vlet::http {
namespace {

namespace net = boost::asio;
using net::ip::tcp;
using namespace std::chrono_literals;

TEST(Server, AnswersEveryMethodAndTheRouteTableDefaults) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  struct Case {
    std::string request;
    unsigned status;
    std::string body;
    std::string location;
  };
  const Case cases[] = {
      {"GET /echo?a=1&b=%zz HTTP/1.1\r\nHost: x\r\n\r\n", 200, "GET /echo ?a=1&b=%zz", ""},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 200, "POST /echo ?", ""},
      {"BREW /%65cho HTTP/1.1\r\nHost: x\r\n\r\n", 200, "BREW /echo ?", ""},
      {"OPTIONS /blocking%20echo HTTP/1.1\r\nHost: x\r\n\r\n", 200, "OPTIONS /blocking echo ?", ""},
      {"GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n", 404, "404 page not found\n", ""},
      {"GET /echo/ HTTP/1.1\r\nHost: x\r\n\r\n", 404, "404 page not found\n", ""},
      {"GET //echo?x=1 HTTP/1.1\r\nHost: x\r\n\r\n", 301,
       "<a href=\"/echo?x=1\">Moved Permanently</a>.\n\n", "/echo?x=1"},
      {"GET /a/../echo HTTP/1.1\r\nHost: x\r\n\r\n", 301,
       "<a href=\"/echo\">Moved Permanently</a>.\n\n", "/echo"},
      {"GET /./echo/ HTTP/1.1\r\nHost: x\r\n\r\n", 301,
       "<a href=\"/echo/\">Moved Permanently</a>.\n\n", "/echo/"},
  };
  // All on one connection: every answer above keeps it open.
  Client client(server.port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    Reply reply = client.exchange(c.request);
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
    if (!c.location.empty()) {
      EXPECT_EQ(reply.field("Location"), c.location);
    }
    EXPECT_EQ(reply.field("Content-Length"), std::to_string(c.body.size()));
  }
}

TEST(Server, RejectsBadRequestsAndCloses) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  struct Case {
    std::string name;
    std::string request;
    std::string statusLine;
  };
  const std::string huge(2 << 20, 'a');
  const Case cases[] = {
      {"bad escape", "GET /e%zcho HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"garbage", std::string("\x16\x03\x01\x00\xa5\x01\x00\r\n\r\n", 11),
       "HTTP/1.1 400 Bad Request\r\n"},
      {"bad header", "GET /echo HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"bad chunk", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"head over 1 MiB", "GET /echo HTTP/1.1\r\nX-Big: " + huge + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(server.port());
    client.send(c.request);
    std::string all = client.readToEnd();
    EXPECT_EQ(all.substr(0, c.statusLine.size()), c.statusLine);
    EXPECT_NE(all.find("\r\nConnection: close\r\n"), std::string::npos);
  }
  // A head just under the limit is fine, even in one field.
  Client client(server.port());
  const std::string large((1 << 20) - 100, 'a');
  Reply reply = client.exchange("GET /echo HTTP/1.1\r\nX-Big: " + large + "\r\n\r\n");
  EXPECT_EQ(reply.status, 200u);
}

// A body whose end the server cannot find must not be read as the requests that follow it:
// the client is refused and the connection closed before any of it runs.
TEST(Server, RefusesBodiesWhoseEndItCannotFind) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  const std::string smuggled = "GET /echo?smuggled HTTP/1.1\r\n\r\n";
  struct Case {
    std::string fields;
    bool refused;
  };
  const Case cases[] = {
      {"Transfer-Encoding: gzip\r\n", true},
      {"Transfer-Encoding: chunked, gzip\r\n", true},
      {"Transfer-Encoding: identity\r\n", true},
      {"Transfer-Encoding: chunked, chunked\r\n", true},
      {"Transfer-Encoding: gzip\r\nContent-Length: 31\r\n", true},
      {"Transfer-Encoding: gzip, chunked\r\n", false},
      {"Transfer-Encoding: Chunked \r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Client client(server.port());
    std::string body = smuggled;
    if (!c.refused) body = "1f\r\n" + smuggled + "\r\n0\r\n\r\n";  // the request as data
    client.send("POST /echo HTTP/1.1\r\n" + c.fields + "\r\n" + body);
    if (c.refused) {
      std::string all = client.readToEnd();
      EXPECT_EQ(all.substr(0, 26), "HTTP/1.1 400 Bad Request\r\n");
      EXPECT_NE(all.find("\r\nConnection: close\r\n"), std::string::npos);
      EXPECT_EQ(all.find("smuggled"), std::string::npos);
      continue;
    }
    EXPECT_EQ(client.read().body, "POST /echo ?");
    EXPECT_EQ(client.exchange("GET /echo?next HTTP/1.1\r\n\r\n").body, "GET /echo ?next");
  }
}

TEST(Server, WritesHandlerFieldsSortedAndSanitized) {
  RouteTable routes;
  routes.add(
      "/h",
      [](Response& response, const Request&) {
        response.set("Zeta", "last");
        response.set("Content-Disposition", "attachment; filename=a\nb.ttf  \t");
        response.set("Access-Control-Allow-Origin", "*");
        response.body = "x";
      },
      Work::kQuick);
  Running server(routes);
  Client client(server.port());
  for (bool head : {false, true}) {
    SCOPED_TRACE(head ? "HEAD" : "GET");
    Reply reply =
        client.exchange(std::string(head ? "HEAD" : "GET") + " /h HTTP/1.1\r\n\r\n", head);
    ASSERT_TRUE(reply.complete);
    EXPECT_EQ(reply.names(),
              (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Disposition",
                                        "Zeta", "Date", "Content-Length"}));
    EXPECT_EQ(reply.field("Content-Disposition"), "attachment; filename=a b.ttf");
    EXPECT_EQ(reply.field("Content-Length"), "1");
    EXPECT_EQ(reply.body, head ? "" : "x");
  }
  // The HEAD answer carried no body: the next answer starts right where it should.
  EXPECT_EQ(client.exchange("GET /h HTTP/1.1\r\n\r\n").body, "x");
}

TEST(Server, KeepsConnectionsAliveAcrossPipelinesAndBodies) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  const std::string bigBody(5 << 20, 'b');
  Client client(server.port());
  // Two pipelined requests in one write.
  client.send("GET /echo?1 HTTP/1.1\r\n\r\nGET /blocking%20echo?2 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.read().body, "GET /echo ?1");
  EXPECT_EQ(client.read().body, "GET /blocking echo ?2");
  // A large body is read and dropped; the connection stays usable.
  Reply reply =
      client.exchange("PUT /echo HTTP/1.1\r\nContent-Length: " + std::to_string(bigBody.size()) +
                      "\r\n\r\n" + bigBody);
  EXPECT_EQ(reply.body, "PUT /echo ?");
  reply = client.exchange(
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n"
      "5\r\nhello\r\n0\r\n\r\n");
  EXPECT_EQ(reply.status, 100u);  // the interim answer comes first
  EXPECT_EQ(client.read().body, "POST /echo ?");
  EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
}

// Answers are written on the spot when the socket takes them whole. One far larger than the
// socket's buffers is finished while the client reads; answers to a pipeline, which go
// through the I/O context one after another, come back whole and in order.
TEST(Server, WritesLargeAnswersAndPipelinesWholeAndInOrder) {
  RouteTable routes = echoRoutes();
  const std::string large(16 << 20, 'x');
  routes.add(
      "/large", [&large](Response& response, const Request&) { response.body = large; },
      Work::kQuick);
  Running server(routes);
  Client client(server.port());
  client.send("GET /large HTTP/1.1\r\n\r\nGET /echo?after HTTP/1.1\r\n\r\n");
  Reply reply = client.read();
  EXPECT_EQ(reply.field("Content-Length"), std::to_string(large.size()));
  EXPECT_TRUE(reply.body == large) << "a body of " << reply.body.size() << " bytes";
  EXPECT_EQ(client.read().body, "GET /echo ?after");

  constexpr int kPipelined = 200;
  std::string pipeline;
  for (int i = 0; i < kPipelined; ++i)
    pipeline += "GET /echo?" + std::to_string(i) + " HTTP/1.1\r\n\r\n";
  client.send(pipeline);
  for (int i = 0; i < kPipelined; ++i)
    EXPECT_EQ(client.read().body, "GET /echo ?" + std::to_string(i));
}

TEST(Server, HonoursConnectionClose) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  struct Case {
    std::string request;
    bool staysOpen;
  };
  const Case cases[] = {
      {"GET /echo HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"GET /echo HTTP/1.0\r\n\r\n", false},
      {"GET /echo HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    Client client(server.port());
    EXPECT_EQ(client.exchange(c.request).body, "GET /echo ?");
    if (c.staysOpen) {
      EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
      continue;
    }
    EXPECT_EQ(client.readToEnd(), "");
  }
}

TEST(Server, StreamsFilesExactly) {
  const std::string bytes = randomBytes((6 << 20) + 123);
  const testkit::TempFile file("answer", bytes);
  RouteTable routes;
  routes.add("/file", fileHandler(file.path().string(), 0), Work::kBlocking);
  routes.add("/shrunk", fileHandler(file.path().string(), 4096), Work::kBlocking);
  Running server(routes);

  Client client(server.port());
  Reply reply = client.exchange("GET /file HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(reply.complete);
  EXPECT_EQ(reply.field("Content-Length"), std::to_string(bytes.size()));
  EXPECT_EQ(reply.names(), (std::vector<std::string>{"Content-Length", "Content-Type", "Date"}));
  EXPECT_TRUE(reply.body == bytes);
  reply = client.exchange("HEAD /file HTTP/1.1\r\n\r\n", true);
  EXPECT_EQ(reply.field("Content-Length"), std::to_string(bytes.size()));
  EXPECT_EQ(reply.body, "");

  // The file holds less than announced: the body ends early and the connection closes
  // instead of hanging or padding.
  client.send("GET /shrunk HTTP/1.1\r\n\r\n");
  std::string all = client.readToEnd();
  std::size_t headEnd = all.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  EXPECT_NE(all.find("Content-Length: " + std::to_string(bytes.size() + 4096)), std::string::npos);
  EXPECT_TRUE(all.substr(headEnd + 4) == bytes);
}

TEST(Server, ClientLeavingMidDownloadCostsOnlyItsConnection) {
  const testkit::TempFile file("answer", randomBytes(32 << 20));
  RouteTable routes = echoRoutes();
  routes.add("/file", fileHandler(file.path().string(), 0), Work::kQuick);
  Running server(routes);
  {
    Client leaver(server.port());
    leaver.send("GET /file HTTP/1.1\r\n\r\n");
    // Its first bytes have come: the download has begun, and what follows fills the sockets.
    ASSERT_GT(leaver.readSome(1), 0u);
    leaver.close();
  }
  waitFor([&] { return !testing_support::isFileOpen(file.path()); });
  Client client(server.port());
  EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
}

TEST(Server, BlockingHandlerDoesNotHoldUpQuickRoutes) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  RouteTable routes = echoRoutes();
  routes.add(
      "/slow",
      [released](Response& response, const Request&) {
        released.wait();
        response.body = "slow";
      },
      Work::kBlocking);
  Running server(routes);
  Client slow(server.port());
  slow.send("GET /slow HTTP/1.1\r\n\r\n");
  Client quick(server.port());
  EXPECT_EQ(quick.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
  release.set_value();
  EXPECT_EQ(slow.read().body, "slow");
}

TEST(Server, ManyIdleConnectionsDoNotStopAnswers) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  net::io_context io;
  std::vector<tcp::socket> idle;
  const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), server.port());
  for (int i = 0; i < 3000; ++i) {
    idle.emplace_back(io);
    idle.back().connect(endpoint);
  }
  Client client(server.port());
  EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
  // The first of them was accepted and is still served.
  net::write(idle.front(), net::buffer(std::string_view("GET /echo HTTP/1.0\r\n\r\n")));
  std::string answer;
  boost::system::error_code ec;
  net::read(idle.front(), net::dynamic_buffer(answer), ec);
  EXPECT_EQ(answer.substr(0, 15), "HTTP/1.0 200 OK");
}

TEST(Server, ListenFailures) {
  RouteTable routes;
  BlockingExecutor blocking(1, 1);
  Server holder(routes, blocking);
  auto taken = holder.listen("127.0.0.1:0");
  ASSERT_TRUE(taken) << taken.error().text;
  const std::string takenAddress = "127.0.0.1:" + std::to_string(*taken);
  struct Case {
    std::string address, error;
  };
  const Case cases[] = {
      {"127.0.0.1", "listen 127.0.0.1: missing port"},
      {"127.0.0.1:", "listen 127.0.0.1:: invalid port"},
      {"127.0.0.1:70000", "listen 127.0.0.1:70000: invalid port"},
      {"localhost:80", "listen localhost:80: invalid host \"localhost\""},
      {takenAddress, "bind " + takenAddress + ": " +
                         boost::system::error_code(net::error::address_in_use).message()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    Server server(routes, blocking);
    auto port = server.listen(c.address);
    ASSERT_FALSE(port);
    EXPECT_EQ(port.error().text, c.error);
    auto served = serve(c.address, routes, blocking);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error().text, c.error);
  }
  Server idle(routes, blocking);
  auto notListening = idle.run();
  ASSERT_FALSE(notListening);
  EXPECT_EQ(notListening.error().text, "serve: not listening");
}

}  // namespace
}  // namespace vlet::http
