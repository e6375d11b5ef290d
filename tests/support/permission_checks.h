// Lets file permissions apply to the calling thread even when the tests run
// as root, so that a read-only folder really refuses writes.
#pragma once

namespace test {

class PermissionChecks {
 public:
  PermissionChecks();   // drops the permission-override capabilities
  ~PermissionChecks();  // takes them back
  PermissionChecks(const PermissionChecks&) = delete;
  PermissionChecks& operator=(const PermissionChecks&) = delete;

 private:
  unsigned saved_[2]{};
  bool changed_ = false;
};

}  // namespace test
