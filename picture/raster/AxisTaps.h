#pragma once
// For each target index along one axis: the run of source indices that feed
// it and their integer weights.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Weight>
struct AxisTaps {
    std::vector<int> first;  // first source index of each target index
    std::vector<int> offset; // start of each target's weights; one more entry marks the end
    std::vector<Weight> weight;

    [[nodiscard]] int Size() const { return static_cast<int>(first.size()); }
    [[nodiscard]] int Count(int i) const { return offset[static_cast<std::size_t>(i) + 1] - offset[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const Weight* Weights(int i) const { return weight.data() + offset[static_cast<std::size_t>(i)]; }
    [[nodiscard]] int MaxCount() const
    {
        int most = 0;
        for (int i = 0; i < Size(); ++i)
            most = Count(i) > most ? Count(i) : most;
        return most;
    }
};

// Area coverage: target pixel i covers from/to source pixels; each source
// pixel weighs the length it shares with the target pixel, in units that
// make every length a whole number. Every target's weights sum to
// from / gcd(from, to), returned in total.
[[nodiscard]] AxisTaps<std::uint32_t> AreaTaps(int from, int to, std::uint32_t& total);
