// A status-notifier host for tray tests: a private session bus of its own
// with the watcher stub (tests/e2e/sni_watcher_stub) on it. A program started
// with DBUS_SESSION_BUS_ADDRESS=Address() shows its tray icon as a
// status-notifier item there; gdbus reads the item and clicks it.
#pragma once
#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

class SniHost {
 public:
  SniHost();
  ~SniHost();  // ends the watcher and the bus
  SniHost(const SniHost&) = delete;
  SniHost& operator=(const SniHost&) = delete;

  bool Ok() const { return watcher_ > 0; }
  const std::string& Address() const { return address_; }
  // The bus name of the item registered last, waiting up to `ms`; empty when
  // none registered after `previous`.
  std::string WaitItem(const std::string& previous = {}, int ms = 10000) const;
  // gdbus with `arguments` on this bus; its standard output, trimmed.
  std::string Gdbus(const std::string& arguments) const;
  // An item's property as gdbus prints it (empty when the item is gone).
  std::string ItemProperty(const std::string& item, const std::string& name) const;
  // Calls an item method with (x, y) = (0, 0), e.g. "Activate", "ContextMenu",
  // `times` times in a row from one process (so two activations always make
  // a double click); whether every call was answered.
  bool ItemCall(const std::string& item, const std::string& method, int times = 1) const;
  bool HasOwner(const std::string& name) const;

 private:
  test::TempDir dir_;
  std::string address_;
  int busPid_ = 0;
  int watcher_ = 0;
};

}  // namespace test_support
