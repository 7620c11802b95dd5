#include "transfernetwork.h"

namespace halvex {

void transferNetwork(const double *beat, double *central)
{
    double n[100];
    for (int k = 0; k < 100; ++k)
        n[k] = ((beat[k] - tnet::inMin[k]) / tnet::inRange[k]) * 2.0 - 1.0;
    // The two layers stay separate (not one merged matrix) so that results are
    // reproducible to the last bit.
    double h[10];
    for (int j = 0; j < 10; ++j) {
        double s = 0.0;
        for (int k = 0; k < 100; ++k)
            s += tnet::W1[k * 10 + j] * n[k];
        h[j] = s + tnet::b1[j];
    }
    for (int o = 0; o < 100; ++o) {
        double s = 0.0;
        for (int j = 0; j < 10; ++j)
            s += tnet::W2[j * 100 + o] * h[j];
        s = s + tnet::b2[o];
        central[o] = (s + 1.0) * 0.5 * tnet::outRange[o] + tnet::outMin[o];
    }
}

} // namespace halvex
