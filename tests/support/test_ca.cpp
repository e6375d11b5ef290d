#include "tests/support/test_ca.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test_support {
namespace {

void Run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

const char kNewKey[] = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
  std::string pattern = (std::filesystem::temp_directory_path() / "test-ca-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  folder_ = pattern;
  caCertificate_ = folder_ + "/ca.pem";
  caKey_ = folder_ + "/ca.key";
  Run(std::string(kNewKey) + " -x509 -days 2 -subj '/CN=Loopback Test CA' -keyout " + caKey_ + " -out " +
      caCertificate_);
}

TestCertificateAuthority::~TestCertificateAuthority() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TlsIdentity TestCertificateAuthority::Issue(const std::string& subjectAltNames) {
  const std::string base = folder_ + "/server" + std::to_string(++issued_);
  {
    std::ofstream ext(base + ".ext");
    ext << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" << subjectAltNames << "\n";
  }
  Run(std::string(kNewKey) + " -subj '/CN=loopback' -keyout " + base + ".key -out " + base + ".csr");
  Run("openssl x509 -req -days 2 -in " + base + ".csr -CA " + caCertificate_ + " -CAkey " + caKey_ +
      " -CAcreateserial -extfile " + base + ".ext -out " + base + ".pem");
  return {base + ".pem", base + ".key"};
}

}  // namespace test_support
