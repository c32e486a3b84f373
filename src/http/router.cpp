// Exact-path route lookup.
#include "http/router.h"

#include <utility>

namespace vlet::http {

void RouteTable::add(std::string path, Handler handler, Work work, RouteNote note) {
  routes_.insert_or_assign(std::move(path), Route{std::move(handler), work, std::move(note)});
}

const Route* RouteTable::find(std::string_view path) const {
  auto it = routes_.find(path);
  return it == routes_.end() ? nullptr : &it->second;
}

}  // namespace vlet::http
