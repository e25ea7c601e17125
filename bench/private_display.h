// A private X display for the measurements that need a real window: Xvfb at the game's size
// (1920 x 1080 x 24, no window manager), started for this run and stopped at its end, so the
// figures do not depend on whatever display the caller has.
#pragma once

#include <sys/types.h>

#include <string>

namespace bench {

class PrivateDisplay {
 public:
  // Starts Xvfb on the first free display number from :90 and waits until it takes
  // connections. Started() says whether that worked (Xvfb may not be installed).
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool Started() const { return pid_ > 0; }
  // ":90" and so on.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace bench
