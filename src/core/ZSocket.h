// A TCP connection over POSIX sockets for the HTTP client: IPv4 name
// resolution, a non-blocking connect and sends and receives that wait in
// poll() up to a deadline (never spinning). Deadlines are absolute times on
// the monotonic clock of ZSocket::Now.
#pragma once

#include "core/ZTypes.h"

struct addrinfo;

class ZSocket
{
public:
    enum Result : i32
    {
        kOk = 0,
        kFailed = 1,    // resolution, connection, send or receive failed
        kTimedOut = 2,  // the deadline passed first
        kClosed = 3,    // the peer ended the connection (receive only)
    };

    ZSocket() = default;
    ~ZSocket();
    ZSocket(const ZSocket&) = delete;
    ZSocket& operator=(const ZSocket&) = delete;

    // Seconds on the monotonic clock.
    static f64 Now();

    // Resolves the host (IPv4, the first address) and connects to the port,
    // both within the deadline.
    Result Connect(const char* host, u16 port, f64 deadline);
    // Sends every byte (never raising SIGPIPE).
    Result SendAll(const void* bytes, i32 count, f64 deadline);
    // Waits for bytes and receives up to capacity of them into received.
    Result Receive(void* buffer, i32 capacity, i32& received, f64 deadline);
    void Close();

private:
    // Looks the host up (IPv4) within the deadline; the caller frees found.
    static Result Resolve(const char* host, const addrinfo& hints, f64 deadline, addrinfo*& found);
    // Waits until the socket is ready for the events or the deadline.
    Result Wait(short events, f64 deadline);

    int fd = -1;
};
