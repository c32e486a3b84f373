// Prints the Debian package's long description, made from the service's route table when the
// package is built, so that it names the routes the packaged service answers.
#include <iostream>

#include "catalog/font_catalog.h"
#include "http/blocking_executor.h"
#include "service/route_descriptions.h"
#include "service/routes.h"

int main() {
  // The routes are only described, never run: no key is needed.
  const vlet::SignContext unused{vlet::SignKey{}, {}};
  vlet::http::BlockingExecutor noReaders(0, 1);
  const vlet::catalog::FontCatalog fonts(noReaders);
  std::cout << vlet::packageDescription(vlet::makeRoutes(unused, fonts));
  return std::cout.good() ? 0 : 1;
}
