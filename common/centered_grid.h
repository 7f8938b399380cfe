#pragma once
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace tarvok {

// Debug and sanitizer builds check every grid index; release builds trust the loops.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCheckedGridAccess = true;
#else
inline constexpr bool kCheckedGridAccess = false;
#endif

namespace detail {

template <int First, int Last>
inline void CheckIndex(int index)
{
    if constexpr (kCheckedGridAccess) {
        if (index < First || index > Last) {
            std::fprintf(stderr, "grid index %d outside %d..%d\n", index, First, Last);
            std::abort();
        }
    }
}

}  // namespace detail

// A square grid whose rows and columns run from First to Last, negative numbers included (the wave
// demo counts from -500). At() is the only way in: the one place that turns a row and a column into
// a position in the storage. In checked builds it stops the program on an index outside the grid.
template <typename T, int First, int Last>
class CenteredGrid {
    static_assert(First <= Last);

public:
    static constexpr std::size_t kSide = static_cast<std::size_t>(Last - First + 1);

    T& At(int row, int column)
    {
        detail::CheckIndex<First, Last>(row);
        detail::CheckIndex<First, Last>(column);
        return cells_[Position(row, column)];
    }
    const T& At(int row, int column) const
    {
        detail::CheckIndex<First, Last>(row);
        detail::CheckIndex<First, Last>(column);
        return cells_[Position(row, column)];
    }

private:
    static constexpr std::size_t Position(int row, int column)
    {
        return static_cast<std::size_t>(row - First) * kSide + static_cast<std::size_t>(column - First);
    }

    std::array<T, kSide * kSide> cells_{};
};

// One row of such a grid: values for the indices First..Last.
template <typename T, int First, int Last>
class CenteredLine {
    static_assert(First <= Last);

public:
    T& At(int index)
    {
        detail::CheckIndex<First, Last>(index);
        return cells_[static_cast<std::size_t>(index - First)];
    }

private:
    std::array<T, static_cast<std::size_t>(Last - First + 1)> cells_{};
};

}  // namespace tarvok
