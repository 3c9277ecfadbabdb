/*
 * Checks that the instance lock admits one holder per display, is freed by the holder's death, and
 * tells a running instance apart from a lock that could not be taken. The first test needs a real
 * second process, so it forks a holder and learns through a pipe when the lock is taken. The
 * second puts things in the way at the lock path and reads the error.
 */
#include "platform/instance_lock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/child_process.h"

namespace tarvik {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  // Points the lock files at a temporary directory, so a copy of the program running on the same
  // machine cannot affect the result.
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
  testing::TempDir dir_;
};

TEST_F(InstanceLockTest, OnePerDisplayAndReleasedWhenTheHolderDies) {
  // Another process takes the lock of display :5 and is killed without any clean-up.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // The lock lives in the child until the kill: `pause` keeps the process there, so no
    // destructor gets to release it.
    InstanceLock lock = InstanceLock::Acquire(":5");
    const char held = lock.Held() ? 'y' : 'n';
    [[maybe_unused]] auto n = ::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  // The read blocks until the child has tried to take the lock; without it the checks below could
  // run first and take the lock themselves.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  EXPECT_FALSE(InstanceLock::Acquire(":5").Held()) << "a second instance on the same display";
  EXPECT_TRUE(InstanceLock::Acquire(":5").AnotherInstance());
  EXPECT_FALSE(InstanceLock::Acquire(":5.0").Held()) << "screen 0 of display :5 is that display";
  EXPECT_TRUE(InstanceLock::Acquire(":6").Held()) << "another display is another instance";

  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Only after `waitpid` is the holder certainly gone, so the order of kill, wait and acquire
  // matters.
  EXPECT_TRUE(InstanceLock::Acquire(":5").Held()) << "a crash must not block the next start";
}

// A lock file that cannot be opened or is not this user's is no other instance: the program is
// told what failed and goes on without the guard.
TEST_F(InstanceLockTest, FailureOtherThanARunningInstanceIsNoOtherInstance) {
  const std::string path = InstanceLock::PathFor(":7");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << "a directory where the file belongs cannot be opened for writing";
  const InstanceLock lock = InstanceLock::Acquire(":7");
  EXPECT_FALSE(lock.Held());
  EXPECT_FALSE(lock.AnotherInstance());
  EXPECT_NE(lock.Error().find(path), std::string::npos) << lock.Error();
  ::rmdir(path.c_str());

  const std::string other = InstanceLock::PathFor(":8");
  // A link to a missing target must count as a failure with an error text, neither held nor
  // another instance.
  ASSERT_EQ(::symlink("/nonexistent", other.c_str()), 0);
  const InstanceLock planted = InstanceLock::Acquire(":8");
  EXPECT_FALSE(planted.Held());
  EXPECT_FALSE(planted.AnotherInstance());
  EXPECT_FALSE(planted.Error().empty());
}

}  // namespace
}  // namespace tarvik
