#pragma once
// A small linear congruential generator for the generated data: the same
// numbers on every platform (the standard distributions are not portable).

namespace bench {

class Lcg {
public:
    explicit Lcg(unsigned seed) : m_state(seed * 2654435761u + 1u) {}
    // 0 .. n - 1 (0 when n < 1).
    int below(int n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return n < 1 ? 0 : int((m_state >> 8) % unsigned(n));
    }
    bool chance(int percent) { return below(100) < percent; }
    // Chance in tenths of a percent.
    bool permille(int p) { return below(1000) < p; }

private:
    unsigned m_state;
};

}  // namespace bench
