/*
 * Runs one TCP connection on a non-blocking descriptor, so the kernel calls return at once and
 * waiting happens in poll or in the resolver's own suspend call, bounded by the caller's deadline.
 * Connect comes first: it drops any earlier connection, resolves the host and leaves the
 * descriptor open only on success. SendAll and Receive try their system call first and turn to
 * Wait when it would block. Both leave the descriptor open when they fail or time out, so closing
 * it is up to the caller, the next Connect or the destructor.
 */
#include "core/ZSocket.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ZSocket::~ZSocket()
{
    Close();
}

f64 ZSocket::Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<f64>(ts.tv_sec) + static_cast<f64>(ts.tv_nsec) * 1e-9;
}

void ZSocket::Close()
{
    if (fd >= 0)
    {
        ::close(fd);
        // The value -1 marks the socket as closed, which makes a second Close harmless and SendAll
        // and Receive fail at once.
        fd = -1;
    }
}

ZSocket::Result ZSocket::Wait(short events, f64 deadline)
{
    for (;;)
    {
        const f64 left = deadline - Now();
        if (left <= 0.0)
            return kTimedOut;
        // Whole milliseconds, rounded up so that a wait never ends early.
        const f64 ms = left * 1000.0 + 1.0;
        // With 0.0004 s left, ms is 1.4 and poll waits 1 ms; without the added one it would be 0
        // and the loop would spin. The cap keeps the cast within int, and longer waits go round
        // the loop again.
        const int timeout = ms > 60000.0 ? 60000 : static_cast<int>(ms);
        pollfd p = {fd, events, 0};
        const int n = ::poll(&p, 1, timeout);
        // poll also returns above zero for an error or hang-up, so kOk means only that the next
        // call on the socket will not block; that call finds the error.
        if (n > 0)
            return kOk;
        // A signal only interrupts the wait: the loop works out the remaining time afresh, so
        // interruptions do not extend the deadline.
        if (n < 0 && errno != EINTR)
            return kFailed;
    }
}

ZSocket::Result ZSocket::Resolve(const char* host, const addrinfo& hints, f64 deadline, addrinfo*& found)
{
    found = nullptr;
    // A numeric address needs no resolver.
    in_addr numeric;
    if (inet_pton(AF_INET, host, &numeric) == 1)
        return getaddrinfo(host, nullptr, &hints, &found) == 0 && found ? kOk : kFailed;

    // A name is looked up in the background so that the deadline holds even
    // when the resolver does not answer. A lookup that cannot be cancelled
    // keeps its record (a few bytes), which the resolver may still write.
    struct Lookup
    {
        gaicb request;
        addrinfo hints;
        char name[256];
    };
    // The longest name that fits is 255 characters, leaving one byte for the terminator.
    if (std::strlen(host) >= sizeof(Lookup::name))
        return kFailed;
    // The parentheses zero the whole record, so the request fields not set below, such as the
    // service, are null.
    Lookup* lookup = new Lookup();
    std::strcpy(lookup->name, host);
    lookup->hints = hints;
    lookup->request.ar_name = lookup->name;
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[1] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0)
    {
        delete lookup;
        return kFailed;
    }
    for (;;)
    {
        const int state = gai_error(&lookup->request);
        if (state != EAI_INPROGRESS)
        {
            // The address list is an allocation separate from the record, so it stays valid after
            // the delete and passes to the caller.
            found = lookup->request.ar_result;
            delete lookup;
            return state == 0 && found ? kOk : kFailed;
        }
        const f64 left = deadline - Now();
        if (left <= 0.0)
            break;
        timespec wait;
        // Splits the remaining time for timespec: 2.25 s becomes 2 s and 250000000 ns.
        wait.tv_sec = static_cast<time_t>(left);
        wait.tv_nsec = static_cast<long>((left - static_cast<f64>(wait.tv_sec)) * 1e9);
        const gaicb* waiting[1] = {&lookup->request};
        // The return value is not needed: after a signal, a timeout or a finished lookup, the loop
        // reads the request's state and the clock again.
        gai_suspend(waiting, 1, &wait);
    }
    // Three outcomes are possible: cancelled, so the record can go; finished in the meantime, so
    // its result is freed too; or still running, so the record must stay allocated.
    if (gai_cancel(&lookup->request) == EAI_CANCELED)
        delete lookup;
    else if (gai_error(&lookup->request) != EAI_INPROGRESS)
    {
        if (lookup->request.ar_result)
            freeaddrinfo(lookup->request.ar_result);
        delete lookup;
    }
    return kTimedOut;
}

ZSocket::Result ZSocket::Connect(const char* host, u16 port, f64 deadline)
{
    Close();
    if (!host || !*host)
        return kFailed;

    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const Result resolved = Resolve(host, hints, deadline, found);
    if (resolved != kOk)
        return resolved;
    sockaddr_in address;
    std::memcpy(&address, found->ai_addr, sizeof(address));
    freeaddrinfo(found);
    // The lookup was given no service, so the port is filled in here, in network byte order.
    address.sin_port = htons(port);

    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0)
        return kFailed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return kOk;
    // After EINTR the connection attempt goes on in the background just as after EINPROGRESS, so
    // both wait for the socket to become writable.
    if (errno != EINPROGRESS && errno != EINTR)
    {
        Close();
        return kFailed;
    }
    const Result waited = Wait(POLLOUT, deadline);
    if (waited != kOk)
    {
        Close();
        return waited;
    }
    // A socket becomes writable when the attempt ends either way; SO_ERROR tells a made connection
    // (0) from a refused one.
    int problem = 0;
    socklen_t size = sizeof(problem);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &size) != 0 || problem != 0)
    {
        Close();
        return kFailed;
    }
    return kOk;
}

// On a failure or timeout part of the data may already have gone out, and the caller is not told
// how much. A count of zero or less sends nothing and returns kOk on an open socket.
ZSocket::Result ZSocket::SendAll(const void* bytes, i32 count, f64 deadline)
{
    if (fd < 0)
        return kFailed;
    const char* p = static_cast<const char*>(bytes);
    i32 left = count;
    while (left > 0)
    {
        const ssize_t n = ::send(fd, p, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (n > 0)
        {
            // The kernel may take only part of the data: if 600 of 1000 bytes go, the next round
            // sends the remaining 400.
            p += n;
            left -= static_cast<i32>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const Result waited = Wait(POLLOUT, deadline);
            if (waited != kOk)
                return waited;
            continue;
        }
        return kFailed;
    }
    return kOk;
}

// One call returns whatever has arrived, which can be less than capacity, so callers loop for
// more. Capacity must be above zero, since recv returns 0 for an empty buffer and that would read
// as kClosed.
ZSocket::Result ZSocket::Receive(void* buffer, i32 capacity, i32& received, f64 deadline)
{
    received = 0;
    if (fd < 0)
        return kFailed;
    for (;;)
    {
        const ssize_t n = ::recv(fd, buffer, static_cast<size_t>(capacity), 0);
        if (n > 0)
        {
            received = static_cast<i32>(n);
            return kOk;
        }
        if (n == 0)
            return kClosed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return kFailed;
        const Result waited = Wait(POLLIN, deadline);
        if (waited != kOk)
            return waited;
    }
}
