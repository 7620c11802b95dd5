/*
 * Holds a block of elements with up to three extents, and either owns that block or merely points
 * at a caller's. The resize methods and copyFrom share one path: note the old element count, set
 * the new extents, then enlarge the block if the new count does not fit. A block that is large
 * enough is kept as it is, so shrinking frees nothing. Element access is unchecked and leaves
 * index ranges to the caller.
 */
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

// Growable column-major array used for every input-sized vector and matrix of
// the diameter analysis. Capacity only ever grows (doubling from 16), so the
// scratch arrays of a loop stop allocating once they have reached their size.
namespace halvex::diameter {

// Capacity after growth from `allocated` to hold `need` elements.
inline int grownCapacity(int allocated, int need)
{
    int cap = allocated < 16 ? 16 : allocated;
    // From 17 allocated and 100 needed the steps are 17, 34, 68, 136. Past 1073741823 a doubling
    // would overflow int, so the capacity jumps to INT_MAX, which ends the loop.
    while (cap < need)
        cap = cap <= 1073741823 ? cap * 2 : INT_MAX;
    return cap;
}

// Elements are copied with memcpy, so T must be trivially copyable.
template<typename T>
class VarArray
{
public:
    explicit VarArray(int numDimensions = 1)
        : m_numDimensions(numDimensions < 1 ? 1 : (numDimensions > 3 ? 3 : numDimensions))
    {}
    ~VarArray() { release(); }
    VarArray(const VarArray &) = delete;
    VarArray &operator=(const VarArray &) = delete;
    VarArray(VarArray &&o) noexcept { *this = std::move(o); }
    VarArray &operator=(VarArray &&o) noexcept
    {
        if (this != &o) {
            release();
            m_data = o.m_data;
            m_allocated = o.m_allocated;
            m_canFree = o.m_canFree;
            m_numDimensions = o.m_numDimensions;
            std::memcpy(m_size, o.m_size, sizeof m_size);
            // The source is left empty and owning, so its destructor frees nothing and it can be
            // sized again.
            o.m_data = nullptr;
            o.m_allocated = 0;
            o.m_canFree = true;
            std::memset(o.m_size, 0, sizeof o.m_size);
        }
        return *this;
    }

    // Wraps a caller's buffer without owning it.
    static VarArray borrow(T *buffer, int n)
    {
        VarArray a(1);
        a.m_data = buffer;
        a.m_size[0] = n;
        a.m_allocated = n;
        // The flag travels with moves, so no holder deletes the caller's buffer; growth past n
        // switches to an owned block.
        a.m_canFree = false;
        return a;
    }
    // A one-dimensional array holding exactly n elements, owning its copy.
    static VarArray fromBuffer(const T *buffer, int n)
    {
        VarArray a(1);
        if (n > 0) {
            a.m_data = new T[size_t(n)];
            a.m_allocated = n;
        }
        a.m_size[0] = n < 0 ? 0 : n;
        if (n > 0)
            std::memcpy(a.m_data, buffer, sizeof(T) * size_t(n));
        return a;
    }

    int numDimensions() const { return m_numDimensions; }
    int size(int d) const { return d < m_numDimensions ? m_size[d] : 1; }
    int allocatedSize() const { return m_allocated; }
    bool canFreeData() const { return m_canFree; }
    int numel() const
    {
        int64_t n = 1;
        for (int d = 0; d < m_numDimensions; ++d)
            n *= m_size[d];
        return n > INT_MAX ? INT_MAX : int(n);
    }
    bool empty() const { return numel() == 0; }

    // The sizing convention: set the new extents, then grow keeping the old elements.
    void setSize(int d, int extent) { m_size[d] = extent < 0 ? 0 : extent; }
    // oldNumel must be the count from before the extents changed. Elements keep their linear
    // position, not their row and column: growing 2x3 to 3x3 leaves the element of (0,1) at index
    // 2, which is now (2,0). For the number types used here the added elements are uninitialised.
    void ensureCapacity(int oldNumel)
    {
        const int need = numel();
        if (m_allocated >= need)
            return;
        const int cap = grownCapacity(m_allocated, need);
        T *fresh = new T[size_t(cap)];
        if (m_data) {
            const int keep = oldNumel < 0 ? 0 : (oldNumel > m_allocated ? m_allocated : oldNumel);
            if (keep > 0)
                std::memcpy(fresh, m_data, sizeof(T) * size_t(keep));
            if (m_canFree)
                delete[] m_data;
        }
        m_data = fresh;
        m_allocated = cap;
        // A borrowed buffer is left undeleted above; from here on writes go to the array's own
        // block and no longer reach the caller.
        m_canFree = true;
    }
    void resize1(int n)
    {
        const int old = numel();
        m_numDimensions = 1;
        setSize(0, n);
        ensureCapacity(old);
    }
    void resize2(int rows, int cols)
    {
        const int old = numel();
        m_numDimensions = 2;
        setSize(0, rows);
        setSize(1, cols);
        ensureCapacity(old);
    }
    void resize3(int a, int b, int c)
    {
        const int old = numel();
        m_numDimensions = 3;
        setSize(0, a);
        setSize(1, b);
        setSize(2, c);
        ensureCapacity(old);
    }
    void fill(T v)
    {
        const int n = numel();
        for (int i = 0; i < n; ++i)
            m_data[i] = v;
    }
    // Copies shape (as far as this array's dimensions go) and elements.
    void copyFrom(const VarArray &src)
    {
        const int old = numel();
        m_numDimensions = src.m_numDimensions;
        for (int d = 0; d < m_numDimensions; ++d)
            m_size[d] = src.m_size[d];
        // A block that is large enough is reused, so copying into a borrowed array can write the
        // caller's buffer.
        ensureCapacity(old);
        const int n = numel();
        if (n > 0)
            std::memcpy(m_data, src.m_data, sizeof(T) * size_t(n));
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](int i) { return m_data[i]; }
    const T &operator[](int i) const { return m_data[i]; }
    T &at(int r, int c) { return m_data[r + c * m_size[0]]; }
    const T &at(int r, int c) const { return m_data[r + c * m_size[0]]; }

private:
    void release()
    {
        if (m_data && m_canFree)
            delete[] m_data;
        m_data = nullptr;
        m_allocated = 0;
    }

    T *m_data = nullptr;
    int m_size[3] = {0, 0, 0};
    int m_allocated = 0;
    int m_numDimensions = 1;
    bool m_canFree = true;
};

using DoubleArray = VarArray<double>;
using FloatArray = VarArray<float>;
using IntArray = VarArray<int>;
using BoolArray = VarArray<bool>;

} // namespace halvex::diameter
