#pragma once
// A real socket listening on 127.0.0.1:port that never answers: the system
// completes every connection, nobody ever reads or writes on it, as with a
// hung server or another program sitting on the port.
class SilentListener {
public:
    explicit SilentListener(int port);
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    bool listening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
