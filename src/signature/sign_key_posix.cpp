// Who may read the key file on POSIX hosts: its permission bits.
#include <sys/stat.h>

#include "signature/sign_key.h"

namespace vlet {

bool othersMayRead(const std::string& keyFile) {
  struct stat status {};
  if (::stat(keyFile.c_str(), &status) != 0) return false;
  return (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace vlet
