# Sourced by the session, picture and package scripts: free_udp_ports N prints the first of N
# consecutive UDP ports that nothing on this machine has bound right now.
# They are taken below the kernel's range for ephemeral ports, so no socket
# bound to "any port" (another test's, a resolver's) lands on them while a
# run starts; the start is random, so sessions side by side pick apart.
free_udp_ports() {
    local n=$1 low=32768 base i p busy
    read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
    [ "$low" -gt $((10000 + n)) ] || low=$((10000 + n + 1))
    # Bound ports, as the kernel lists them: ":PPPP " in hex after the address.
    busy=$(awk 'FNR > 1 { split($2, a, ":"); print a[2] }' /proc/net/udp /proc/net/udp6 2>/dev/null)
    for _ in $(seq 1 200); do
        base=$((10000 + (RANDOM * 32768 + RANDOM) % (low - 10000 - n)))
        for ((i = 0; i < n; i++)); do
            p=$(printf '%04X' $((base + i)))
            grep -qx "$p" <<<"$busy" && continue 2
        done
        echo "$base"
        return 0
    done
    echo "free_udp_ports: no $n free UDP ports below $low" >&2
    return 1
}
