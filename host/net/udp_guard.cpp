#include "host/net/udp_guard.h"

#include <sys/socket.h>
#if defined(__linux__)
#include <linux/filter.h>
#endif

bool UdpSenders::add(uint32_t address) {
    if (count >= MAX) return false;
    addr[static_cast<size_t>(count++)] = address;
    return true;
}

bool UdpSenders::admits(uint32_t address) const {
    for (int i = 0; i < count; ++i)
        if (addr[static_cast<size_t>(i)] == address) return true;
    return false;
}

// A classic BPF program: load the IPv4 source address (header bytes 12..15,
// big-endian), compare it with each sender's, take the whole datagram on a
// match and nothing of it otherwise. Ports are not checked.
bool udp_admit_only(int fd, const UdpSenders& senders) {
#if !defined(__linux__)
    // No socket filters here (the web page's build has no sockets at all):
    // the user-space check alone keeps foreign datagrams out.
    (void)fd;
    (void)senders;
    return false;
#else
    std::array<sock_filter, 2 + UdpSenders::MAX> code{};
    size_t n = 0;
    code[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_NET_OFF + 12));
    const int count = senders.count;
    for (int i = 0; i < count; ++i) {
        // On a match jump over the remaining compares and the "drop" to
        // "take" (offsets count from the next instruction).
        const auto to_take = static_cast<uint8_t>(count - i);
        code[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, senders.addr[static_cast<size_t>(i)], to_take, 0);
    }
    // No match falls through to "drop".
    code[n++] = BPF_STMT(BPF_RET | BPF_K, 0);
    code[n++] = BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu);
    sock_fprog program{static_cast<unsigned short>(n), code.data()};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
#endif
}

int udp_receive_buffer(int fd, int bytes) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t len = sizeof granted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) != 0) return 0;
    return granted;
}
