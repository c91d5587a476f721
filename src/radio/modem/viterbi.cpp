/*
 * Precomputes a code's output for every register value and runs the Viterbi decoder over that
 * table. Each push extends every state by both possible input bits, keeps the cheaper arrival at
 * each next state together with its path bits, and once `delay` steps have gone in reports the bit
 * lying `delay` steps back on the best path.
 */
#include "radio/modem/viterbi.h"

#include <algorithm>
#include <limits>

namespace zvk::modem {

// Folds the word onto itself, halving the span each time, so bit 0 ends as the XOR of all 32 bits.
int parity(uint32_t v)
{
    v ^= v >> 16;
    v ^= v >> 8;
    v ^= v >> 4;
    v ^= v >> 2;
    v ^= v >> 1;
    return int(v & 1);
}

ConvolutionalCode::ConvolutionalCode(int k, OutputFn output) : m_k(k), m_outputs(size_t(1) << k)
{
    // The output function runs once per register value here, so decoding only looks results up;
    // each is masked to 2 bits.
    for (uint32_t reg = 0; reg < m_outputs.size(); ++reg)
        m_outputs[reg] = output(reg) & 3;
}

ViterbiDecoder::ViterbiDecoder(const ConvolutionalCode &code, int delay)
    : m_code(code), m_delay(std::clamp(delay, 1, 63))
{
    reset();
}

void ViterbiDecoder::reset()
{
    const size_t states = size_t(1) << (m_code.k() - 1);
    m_metric.assign(states, 0.f);
    m_next.assign(states, 0.f);
    m_path.assign(states, 0);
    m_nextPath.assign(states, 0);
    m_steps = 0;
}

std::optional<int> ViterbiDecoder::push(const std::array<float, 4> &cost)
{
    const uint32_t states = uint32_t(m_metric.size());
    const uint32_t mask = states - 1;
    std::fill(m_next.begin(), m_next.end(), std::numeric_limits<float>::max());
    for (uint32_t s = 0; s < states; ++s)
        for (uint32_t bit = 0; bit < 2; ++bit) {
            // State s holds the last K-1 input bits; adding the new bit gives the full register
            // whose output is charged, and its low K-1 bits are the next state.
            const uint32_t reg = (s << 1) | bit;
            const uint32_t to = reg & mask;
            const float m = m_metric[s] + cost[size_t(m_code.outputOf(reg))];
            if (m < m_next[to]) {
                m_next[to] = m;
                m_nextPath[to] = (m_path[s] << 1) | bit;
            }
        }
    m_metric.swap(m_next);
    m_path.swap(m_nextPath);
    const auto best = size_t(std::min_element(m_metric.begin(), m_metric.end()) - m_metric.begin());
    // Every metric is lowered by the best one, so the best is 0 and the numbers cannot grow
    // without bound.
    const float floor = m_metric[best];
    m_lastCost = floor;
    for (float &m : m_metric)
        m -= floor;
    if (++m_steps <= m_delay)
        return std::nullopt;
    return int((m_path[best] >> m_delay) & 1);
}

} // namespace zvk::modem
