// The system-call layer: whole writes through interrupted and partial writes,
// the error a refused write gives back, and the messages of a failed open.
#include "textio/posix_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

volatile sig_atomic_t alarms = 0;
void count_alarm(int) { alarms = alarms + 1; }

// A pipe that a slow reader empties while a timer keeps interrupting the
// writer: the kernel then hands back short counts and EINTR, and every byte
// must still arrive once, in order.
TEST(WriteWhole, SurvivesInterruptedAndShortWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string data(1 << 18, '\0');  // 256 KiB: many pipe-fulls
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<char>('a' + k % 23);

  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  std::string got;
  std::thread reader([&] {
    // Only the writer may be interrupted.
    pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
    char buf[16384];
    for (;;) {
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
      ::usleep(2000);  // several alarms meet the writer blocked on a full pipe
    }
  });

  struct sigaction sa{}, old{};
  sa.sa_handler = count_alarm;  // no SA_RESTART: a blocked write comes back early
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &sa, &old), 0);
  alarms = 0;
  const itimerval often{{0, 300}, {0, 300}};
  itimerval stop{};
  ::setitimer(ITIMER_REAL, &often, nullptr);
  const int err = kestrin::write_whole(fds[1], data);
  ::setitimer(ITIMER_REAL, &stop, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);

  EXPECT_EQ(err, 0);
  EXPECT_GT(alarms, 0) << "the timer never interrupted the writer; the test proved nothing";
  EXPECT_TRUE(got == data) << "received " << got.size() << " of " << data.size() << " bytes, or out of order";
}

TEST(WriteWhole, GivesBackTheErrorOfARefusedWrite) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(kestrin::write_whole(full, "x\n"), ENOSPC);
  ::close(full);
  EXPECT_EQ(kestrin::write_whole(full, "x\n"), EBADF);  // closed above
  EXPECT_EQ(kestrin::write_whole(full, ""), 0);         // nothing to write: no call made
}

TEST(OpenErrorMessage, NamesTheCause) {
  struct Case {
    int err;
    const char* want;
  };
  const Case cases[] = {
      {ENOENT, "File 'in.coord' does not exist"},
      {EACCES, "Permission denied trying to open file 'in.coord'"},
      {EPERM, "Permission denied trying to open file 'in.coord'"},
      {EISDIR, "'in.coord' is a directory"},
      {ENAMETOOLONG, "File name too long"},  // any other cause: the system's own text
  };
  for (const Case& c : cases) EXPECT_EQ(kestrin::open_error_message("in.coord", c.err), c.want) << c.err;
}

}  // namespace
