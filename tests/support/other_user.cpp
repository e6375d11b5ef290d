#include "other_user.h"

#include <pwd.h>
#include <unistd.h>

namespace test {

OtherUser AnotherUser() {
  const uid_t me = geteuid();
  auto fits = [me](uid_t uid) { return uid != me && uid != 0; };
  if (const passwd* nobody = getpwnam("nobody"); nobody && fits(nobody->pw_uid)) return {nobody->pw_uid, nobody->pw_gid};
  setpwent();
  OtherUser found{0, 0};
  while (const passwd* p = getpwent()) {
    if (fits(p->pw_uid) && p->pw_gid != getegid()) {
      found = {p->pw_uid, p->pw_gid};
      break;
    }
  }
  endpwent();
  if (found.uid != 0) return found;
  const uid_t unused = me == 65534 ? 65533 : 65534;
  return {unused, unused};
}

bool GiveToAnotherUser(const std::string& path) {
  const OtherUser other = AnotherUser();
  return lchown(path.c_str(), other.uid, other.gid) == 0;
}

}  // namespace test
