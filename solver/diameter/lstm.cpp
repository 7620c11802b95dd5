/*
 * Runs a recurrent network with one input and one output value per time step, in single precision.
 * Each step computes the gates and the candidate from the input and the previous hidden state,
 * then updates the cell. The hidden states are collected as columns of one matrix, which the
 * output layer turns into the whole output in a single product. Matrices are stored by column, and
 * the products share one tiled routine.
 */
#include "lstm.h"

#include <cmath>

namespace halvex::diameter {

namespace {

// Adds a 2 x 2 block of A*B into C; each element keeps its own running sum in
// ascending inner order, so tiling changes neither order nor result.
void kernel2x2(int lda, int ldb, int ldc, int k0, int k1, const float *A, const float *B, float *C, int i, int j)
{
    // The sums continue from what C already holds, so a product split along the inner dimension
    // adds up over its tiles. C must be zero before the first one.
    float c00 = C[i + j * ldc], c10 = C[i + 1 + j * ldc];
    float c01 = C[i + (j + 1) * ldc], c11 = C[i + 1 + (j + 1) * ldc];
    for (int p = k0; p < k1; ++p) {
        const float a0 = A[i + p * lda], a1 = A[i + 1 + p * lda];
        const float b0 = B[p + j * ldb], b1 = B[p + (j + 1) * ldb];
        c00 += a0 * b0;
        c10 += a1 * b0;
        c01 += a0 * b1;
        c11 += a1 * b1;
    }
    C[i + j * ldc] = c00;
    C[i + 1 + j * ldc] = c10;
    C[i + (j + 1) * ldc] = c01;
    C[i + 1 + (j + 1) * ldc] = c11;
}

// Handles the last row of a tile with an odd number of rows.
void kernel1x2(int lda, int ldb, int ldc, int k0, int k1, const float *A, const float *B, float *C, int i, int j)
{
    float c0 = C[i + j * ldc], c1 = C[i + (j + 1) * ldc];
    for (int p = k0; p < k1; ++p) {
        const float a = A[i + p * lda];
        c0 += a * B[p + j * ldb];
        c1 += a * B[p + (j + 1) * ldb];
    }
    C[i + j * ldc] = c0;
    C[i + (j + 1) * ldc] = c1;
}

// The ranges exclude their upper ends. Rows 0 to 5 give two pairs and a single row 4; an odd last
// column is done element by element.
void tileProduct(int lda, int ldb, int ldc, int i0, int i1, int j0, int j1, int k0, int k1, const float *A,
                 const float *B, float *C)
{
    int j = j0;
    for (; j + 1 < j1; j += 2) {
        int i = i0;
        for (; i + 1 < i1; i += 2)
            kernel2x2(lda, ldb, ldc, k0, k1, A, B, C, i, j);
        if (i < i1)
            kernel1x2(lda, ldb, ldc, k0, k1, A, B, C, i, j);
    }
    if (j < j1)
        for (int i = i0; i < i1; ++i) {
            float c = C[i + j * ldc];
            for (int p = k0; p < k1; ++p)
                c += A[i + p * lda] * B[p + j * ldb];
            C[i + j * ldc] = c;
        }
}

inline float sigmoid(float z)
{
    // For a strongly negative z the exponential overflows to infinity and the result is 0, not
    // NaN.
    return 1.0f / (1.0f + expf(-z));
}

} // namespace

// A is m by k, B is k by n and C is m by n. C must not overlap A or B, since it is zeroed before
// they are read.
void floatMatrixProduct(int m, int k, int n, int mb, int kb, int nb, const float *A, const float *B, float *C)
{
    for (int i = 0; i < m * n; ++i)
        C[i] = 0.0f;
    // Tiles at the edge are clipped: k = 300 with kb = 128 gives 0 to 128, 128 to 256 and 256 to
    // 300.
    for (int j0 = 0; j0 < n; j0 += nb)
        for (int i0 = 0; i0 < m; i0 += mb)
            for (int k0 = 0; k0 < k; k0 += kb)
                tileProduct(m, k, m, i0, i0 + mb < m ? i0 + mb : m, j0, j0 + nb < n ? j0 + nb : n, k0,
                            k0 + kb < k ? k0 + kb : k, A, B, C);
}

void outputLayer16(const LstmTables &t, const FloatArray &hidden, FloatArray &output)
{
    const int T = hidden.numel() / kLstmUnits;
    output.resize3(1, 1, T);
    floatMatrixProduct(1, kLstmUnits, T, 128, 128, 128, t.outputWeights, hidden.data(), output.data());
    for (int i = 0; i < T; ++i)
        output[i] += t.outputBias;
}

void runFloatNetwork(const LstmTables &t, FloatNetworkState &state, const DoubleArray &input, FloatArray &output)
{
    const int T = input.numel();
    FloatArray x;
    x.resize3(1, 1, T);
    for (int i = 0; i < T; ++i)
        x[i] = float(input[i]);
    if (!state.initialised) {
        for (int u = 0; u < kLstmUnits; ++u)
            state.hiddenState[u] = state.cellState[u] = 0.0f;
        state.initialised = true;
    }
    // The steps work on local copies that are not stored back, so every call with the same state
    // object starts from the same values.
    float h[kLstmUnits], c[kLstmUnits];
    for (int u = 0; u < kLstmUnits; ++u) {
        h[u] = state.hiddenState[u];
        c[u] = state.cellState[u];
    }
    FloatArray H;
    H.resize3(kLstmUnits, 1, T);
    float r[kLstmGateRows], s[kLstmGateRows], q[kLstmUnits];
    // A NaN input spoils h and c for all later steps, so padding belongs after the last number or
    // outside the call.
    for (int step = 0; step < T; ++step) {
        const float xv = x[step];
        floatMatrixProduct(kLstmGateRows, kLstmUnits, 1, 128, 128, 128, t.gateRecurrent, h, r);
        for (int j = 0; j < kLstmGateRows; ++j) {
            // Float sums depend on their grouping; adding the input term first could change the
            // last bits.
            const float a = t.gateBias[j] + r[j];
            s[j] = sigmoid(xv * t.gateInput[j] + a);
        }
        // Must come before the loop below, which overwrites h with the new hidden state.
        floatMatrixProduct(kLstmUnits, kLstmUnits, 1, 128, 128, 128, t.candidateRecurrent, h, q);
        for (int u = 0; u < kLstmUnits; ++u) {
            const float g = tanhf(xv * t.candidateInput[u] + (t.candidateBias[u] + q[u]));
            // The gates lie one after another in s: the first block scales the candidate, the
            // second the old cell, the third the output. With g = 0.8, gates 0.5 and 0.9 and an
            // old cell of 1.0, the new cell is 0.4 + 0.9 = 1.3.
            c[u] = g * s[u] + s[kLstmUnits + u] * c[u];
            h[u] = tanhf(c[u]) * s[2 * kLstmUnits + u];
        }
        for (int u = 0; u < kLstmUnits; ++u)
            H[u + kLstmUnits * step] = h[u];
    }
    FloatArray y;
    outputLayer16(t, H, y);
    output.resize2(1, T);
    for (int i = 0; i < T; ++i)
        output[i] = y[i];
}

void runFloatNetwork(FloatNetworkState &state, const DoubleArray &input, FloatArray &output)
{
    runFloatNetwork(builtInLstmTables(), state, input, output);
}

} // namespace halvex::diameter
