// What the font scenarios share: committed test fonts placed in their font directories, the
// service started over them, and the bytes of a file to compare answers with.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "http_client.h"
#include "release/release.h"
#include "service_process.h"

namespace vlet::e2e {

// Where a scenario's service listens: the first of its ports, free in every scenario; the
// second, where it goes when another program holds the first.
inline constexpr int kPort = release::kServicePorts[0];
inline constexpr int kSecondPort = release::kServicePorts[1];

// Copies tests/fonts/<fixture> to <dir>/<as> (default: the fixture's own name), creating
// folders as needed; returns the new file's path.
inline std::filesystem::path installFont(const std::filesystem::path& dir,
                                         const std::string& fixture, std::string as = "") {
  if (as.empty()) as = fixture;
  auto target = dir / as;
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(std::filesystem::path(VLET_TEST_FONTS) / fixture, target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

// text as a query's value: every byte but letters, digits and "-._~" percent-encoded.
inline std::string queryValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
      continue;
    }
    encoded += '%';
    encoded += kHex[c >> 4];
    encoded += kHex[c & 15];
  }
  return encoded;
}

// A font file's full path as the list writes it, with the host's separators, as a query's value.
inline std::string pathValue(std::filesystem::path path) {
  return queryValue(path.make_preferred().string());
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A download's answer: status 200, exactly `bytes` with their length, the type and the file
// name given, and the cross-origin header every success carries.
inline void expectDownload(const Reply& reply, const std::string& bytes, const std::string& type,
                           const std::string& fileName) {
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, bytes);
  EXPECT_EQ(reply.header("Content-Length"), std::to_string(bytes.size()));
  EXPECT_EQ(reply.header("Content-Type"), type);
  EXPECT_EQ(reply.header("Content-Disposition"), "attachment; filename=" + fileName);
  EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), "*");
}

// An answer in the error form: status 500, the one-line message, plain text, and none of the
// cross-origin headers that a success carries.
inline void expectErrorForm(const Reply& reply, const std::string& body) {
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, body);
  EXPECT_EQ(reply.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_FALSE(reply.header("Access-Control-Allow-Origin"));
}

// A fresh working directory whose font directories the test fills, and the service started
// there with the standard environment.
class FontScenario : public testing::Test {
 protected:
  void start() {
    service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
    ASSERT_TRUE(service_->waitUntilListening(kPort)) << service_->standardError();
  }
  std::filesystem::path system() const { return systemFontDir(dir_.path()); }
  std::filesystem::path user() const { return userFontDir(dir_.path()); }

  TempDir dir_;
  std::optional<ServiceProcess> service_;
};

}  // namespace vlet::e2e
