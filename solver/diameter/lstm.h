#pragma once

#include "vararray.h"

// The single-precision recurrent network that reshapes each pressure beat:
// one LSTM layer of 16 units and a one-unit output layer, sequence to sequence.
namespace halvex::diameter {

inline constexpr int kLstmUnits = 16;
inline constexpr int kLstmGateRows = 3 * kLstmUnits; // input, forget, output gates

struct FloatNetworkState
{
    float hiddenState[kLstmUnits] = {};
    float cellState[kLstmUnits] = {};
    bool initialised = false;
};

// Parameter tables, column-major (element (i, k) at i + rows * k).
struct LstmTables
{
    const float *gateRecurrent;      // 48 x 16
    const float *candidateRecurrent; // 16 x 16
    const float *gateBias;           // 48
    const float *gateInput;          // 48
    const float *candidateBias;      // 16
    const float *candidateInput;     // 16
    const float *outputWeights;      // 16
    float outputBias;
};

// The tables compiled into the solver.
const LstmTables &builtInLstmTables();

// C (m x n) = A (m x k) * B (k x n), every element summed in ascending inner order.
void floatMatrixProduct(int m, int k, int n, int mb, int kb, int nb, const float *A, const float *B, float *C);

void runFloatNetwork(FloatNetworkState &state, const DoubleArray &input, FloatArray &output);
void runFloatNetwork(const LstmTables &tables, FloatNetworkState &state, const DoubleArray &input, FloatArray &output);
void outputLayer16(const LstmTables &tables, const FloatArray &hidden, FloatArray &output);

} // namespace halvex::diameter
