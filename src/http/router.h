// The route table: exact request paths mapped to handlers, with a note on how each handler
// may be run. Filled before serving starts and only read afterwards.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "http/message.h"

namespace vlet::http {

// Where a handler runs. Quick handlers run on an I/O thread and must be cheap and never
// block; Blocking handlers (directory walks, font reading) run on a worker pool so that they
// never hold up other connections. Stream handlers run like Quick ones, and may answer with
// an event stream (Response::stream) that goes on until the client or the server ends it.
enum class Work { kQuick, kBlocking, kStream };

// What a route is for, as the service's help and package describe it: the query it takes
// ("fn=NAME", empty for none) and what it answers. A route added without one is still listed.
struct RouteNote {
  std::string query;
  std::string answer;
};

struct Route {
  Handler handler;
  Work work = Work::kQuick;
  RouteNote note;
};

class RouteTable {
 public:
  // Registers `handler` for requests whose decoded path equals `path` exactly. Adding a path
  // again replaces the earlier route.
  void add(std::string path, Handler handler, Work work, RouteNote note = {});
  // The route for exactly `path`, or nullptr. The pointer stays valid until the next add.
  const Route* find(std::string_view path) const;
  // Every route by its path, in the order of the paths.
  const std::map<std::string, Route, std::less<>>& all() const { return routes_; }

 private:
  std::map<std::string, Route, std::less<>> routes_;
};

}  // namespace vlet::http
