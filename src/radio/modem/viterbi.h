#pragma once
// Rate-1/2 convolutional code of constraint length K (up to 8) and its soft Viterbi decoder.
//
// The encoder's register holds the last K input bits, the newest in bit 0; each input
// bit gives a 2-bit output taken from the register by the code's output function
// (parities of the two generator polynomials, possibly remapped). The decoder is told,
// for every step, the cost of each of the 4 outputs and decides each bit `delay` steps
// later (register exchange).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zvk::modem {

int parity(uint32_t v);

class ConvolutionalCode
{
public:
    using OutputFn = std::function<int(uint32_t reg)>;
    ConvolutionalCode(int k, OutputFn output);
    int k() const { return m_k; }
    int outputOf(uint32_t reg) const { return m_outputs[reg & ((1u << m_k) - 1)]; }

private:
    int m_k;
    std::vector<int> m_outputs;
};

class ConvolutionalEncoder
{
public:
    explicit ConvolutionalEncoder(const ConvolutionalCode &code) : m_code(code) {}
    int push(int bit)
    {
        m_reg = ((m_reg << 1) | uint32_t(bit & 1)) & ((1u << m_code.k()) - 1);
        return m_code.outputOf(m_reg);
    }
    void reset() { m_reg = 0; }

private:
    const ConvolutionalCode &m_code;
    uint32_t m_reg = 0;
};

class ViterbiDecoder
{
public:
    ViterbiDecoder(const ConvolutionalCode &code, int delay);
    // One step with the cost of outputs 0..3; a decided bit once `delay` steps are in.
    std::optional<int> push(const std::array<float, 4> &cost);
    void reset();
    // What the best path's cost grew by in the last step (low while the input fits the code).
    float lastCost() const { return m_lastCost; }

private:
    const ConvolutionalCode &m_code;
    int m_delay;
    float m_lastCost = 0;
    int m_steps = 0;
    std::vector<float> m_metric, m_next;
    std::vector<uint64_t> m_path, m_nextPath;
};

} // namespace zvk::modem
