// Writing an answer on the spot.
#include "http/spot_write.h"

#include <boost/asio/error.hpp>

namespace vlet::http {

SpotWrite writeOnTheSpot(boost::asio::ip::tcp::socket& socket,
                         const std::array<boost::asio::const_buffer, 2>& pieces) noexcept {
  if (!socket.non_blocking()) return {};
  boost::system::error_code ec;
  const std::size_t written = socket.write_some(pieces, ec);
  if (ec == boost::asio::error::would_block) return {};
  if (ec) return {0, true};
  return {written, false};
}

}  // namespace vlet::http
