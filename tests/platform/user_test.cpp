// Who is at the other end of a local socket, and which folders only the user reaches.
#include "platform/user.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform::user {
namespace {

// A message of one byte that carries one descriptor (SCM_RIGHTS), to send or to receive into.
struct DescriptorMessage {
  DescriptorMessage() {
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;

  void Carry(int descriptor) {
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    *reinterpret_cast<int*>(CMSG_DATA(header)) = descriptor;
  }
  int Carried() { return *reinterpret_cast<int*>(CMSG_DATA(CMSG_FIRSTHDR(&message))); }

  char byte = 0;
  iovec io{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
};

TEST(UserTest, ThePeerOfALocalSocketIsTheUserOfTheProcessThatOpenedIt) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  EXPECT_EQ(PeerOf(ends[0]), Current());
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(PeerOf(-1), std::nullopt);

  // A process of another user: only root can make one.
  if (Current() != 0) return;
  constexpr uid_t kNobody = 65534;
  int listening[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, listening), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The credentials of a socket pair are its creator's; a new socket from the other user
    // comes over the pair.
    ::close(listening[0]);
    if (::setuid(kNobody) != 0) ::_exit(2);
    int own[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, own) != 0) ::_exit(3);
    DescriptorMessage sent;
    sent.Carry(own[0]);
    ::_exit(::sendmsg(listening[1], &sent.message, 0) == 1 ? 0 : 4);
  }
  ::close(listening[1]);
  DescriptorMessage received;
  ASSERT_EQ(::recvmsg(listening[0], &received.message, 0), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const int theirs = received.Carried();
  EXPECT_EQ(PeerOf(theirs), kNobody);
  ::close(theirs);
  ::close(listening[0]);
}

TEST(UserTest, APrivateFolderIsTheUsersOwnAndClosedToOthers) {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") + "/user_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string base = pattern;
  const std::string folder = base + "/own";
  EXPECT_TRUE(MakePrivateFolder(folder));
  EXPECT_TRUE(IsPrivateFolder(folder));
  ::chmod(folder.c_str(), 0755);
  EXPECT_FALSE(IsPrivateFolder(folder));
  EXPECT_FALSE(MakePrivateFolder(folder));  // found, but open to others
  const std::string link = base + "/link";
  ::chmod(folder.c_str(), 0700);
  ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
  EXPECT_FALSE(IsPrivateFolder(link));  // a link may lead anywhere
  EXPECT_FALSE(IsPrivateFolder(base + "/missing"));
  ::unlink(link.c_str());
  ::rmdir(folder.c_str());
  ::rmdir(base.c_str());
}

}  // namespace
}  // namespace platform::user
