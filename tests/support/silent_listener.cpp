/*
 * Opens a loopback TCP socket, binds it to the given port and listens, but never accepts. The
 * kernel completes the handshakes into a backlog of 64.
 */
#include "support/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentListener::SilentListener(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    // SO_REUSEADDR lets the port be bound again while an earlier socket on it is still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<unsigned short>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If bind or listen fails, the socket is closed and fd_ is set to -1, so listening() returns
    // false and the destructor closes nothing.
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(fd_, 64) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SilentListener::~SilentListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}
