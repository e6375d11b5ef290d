// A certificate authority made at test time with the openssl command, in a
// temporary folder that goes with the object. Clients trust CertificateFile();
// servers use identities that it issues.
#pragma once
#include <string>

#include "tests/support/loopback_server.h"

namespace test_support {

class TestCertificateAuthority {
 public:
  TestCertificateAuthority();
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  const std::string& CertificateFile() const { return caCertificate_; }
  // A server certificate for the names, in subjectAltName form, e.g.
  // "IP:127.0.0.1,DNS:localhost".
  TlsIdentity Issue(const std::string& subjectAltNames);

 private:
  std::string folder_;
  std::string caCertificate_;
  std::string caKey_;
  int issued_ = 0;
};

}  // namespace test_support
