#include "OctreeQuantizer.h"

#include "Rgb32Rows.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace {

constexpr int kLeafLevel = 8; // one level per bit of a channel

[[nodiscard]] unsigned ChildAt(QRgb c, int level)
{
    const int shift = 7 - level;
    return static_cast<unsigned>((((qRed(c) >> shift) & 1) << 2) | (((qGreen(c) >> shift) & 1) << 1) |
                                 ((qBlue(c) >> shift) & 1));
}

// The tree. The nodes of levels 0 to 7 are held by index (0 = none) in
// parallel arrays: the links and flags that every colour's walk down the
// tree reads apart from the sums. The leaves of level 8, most of the tree,
// have no links and live in a pool of their own, so the links stay small
// enough for the processor's caches. Nodes freed by merging are reused; the
// lists of reducible nodes hold a generation with each index so that a
// reused node is not taken for the one that was merged away.
class Octree {
public:
    // While the picture is read, leaves are merged whenever there are more
    // than this many, which bounds the memory for pictures of many colours.
    explicit Octree(int workingLeaves) : workingLeaves_(workingLeaves)
    {
        AppendNode();
        leafSums_.emplace_back(); // index 0 means none
    }

    void Add(QRgb c)
    {
        std::uint32_t node = 0;
        int level = 0;
        for (; level < kLeafLevel - 1 && !(flags_[node] & kLeaf); ++level) {
            const unsigned child = ChildAt(c, level);
            std::uint32_t next = children_[node][child];
            if (next == 0) {
                next = NewNode(level + 1); // may move the arrays
                children_[node][child] = next;
            }
            node = next;
        }
        Sums* sums = &sums_[node];
        if (!(flags_[node] & kLeaf)) { // a node of level 7: its children are leaves of level 8
            std::uint32_t& leaf = children_[node][ChildAt(c, level)];
            if (leaf == 0)
                leaf = NewLeaf();
            sums = &leafSums_[leaf];
        }
        sums->red += qRed(c);
        sums->green += qGreen(c);
        sums->blue += qBlue(c);
        ++sums->count;
        if (leaves_ > workingLeaves_)
            ReduceTo(workingLeaves_ / 2);
    }

    // Merges the deepest nodes until at most maxLeaves leaves remain.
    void ReduceTo(int maxLeaves)
    {
        for (int level = kLeafLevel - 1; level >= 0 && leaves_ > maxLeaves; --level) {
            auto& candidates = reducible_[static_cast<size_t>(level)];
            std::erase_if(candidates, [this](const Entry& e) { return !Current(e); });
            // The nodes that stand for the fewest pixels are merged first.
            std::vector<std::pair<std::uint64_t, Entry>> weighted;
            weighted.reserve(candidates.size());
            for (const Entry& e : candidates)
                weighted.emplace_back(Subtotal(e.index, level), e);
            std::sort(weighted.begin(), weighted.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
            while (!weighted.empty() && leaves_ > maxLeaves) {
                const Entry e = weighted.back().second;
                weighted.pop_back();
                if (Current(e))
                    Merge(e.index, level);
            }
            candidates.clear();
            for (const auto& [weight, e] : weighted)
                if (Current(e))
                    candidates.push_back(e);
        }
    }

    [[nodiscard]] QList<QRgb> Colors() const
    {
        QList<QRgb> colors;
        Collect(0, 0, colors);
        return colors;
    }

private:
    using Children = std::array<std::uint32_t, 8>;
    struct Sums {
        std::uint64_t red = 0, green = 0, blue = 0, count = 0;
    };
    struct Entry {
        std::uint32_t index;
        std::uint32_t generation;
    };
    static constexpr std::uint8_t kLeaf = 1;
    static constexpr std::uint8_t kAlive = 2;

    [[nodiscard]] bool Current(const Entry& e) const
    {
        return flags_[e.index] == kAlive && generation_[e.index] == e.generation;
    }

    void AppendNode()
    {
        children_.emplace_back();
        sums_.emplace_back();
        flags_.push_back(kAlive);
        generation_.push_back(0);
    }

    // A node of levels 1 to 7.
    std::uint32_t NewNode(int level)
    {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            children_[index] = Children{};
            sums_[index] = Sums{};
            flags_[index] = kAlive;
            ++generation_[index];
        } else {
            index = static_cast<std::uint32_t>(children_.size());
            AppendNode();
        }
        reducible_[static_cast<size_t>(level)].push_back(Entry{index, generation_[index]});
        return index;
    }

    // A leaf of level 8.
    std::uint32_t NewLeaf()
    {
        std::uint32_t index;
        if (!freeLeaves_.empty()) {
            index = freeLeaves_.back();
            freeLeaves_.pop_back();
            leafSums_[index] = Sums{};
        } else {
            index = static_cast<std::uint32_t>(leafSums_.size());
            leafSums_.emplace_back();
        }
        ++leaves_;
        return index;
    }

    [[nodiscard]] std::uint64_t Subtotal(std::uint32_t node, int level) const
    {
        if (flags_[node] & kLeaf)
            return sums_[node].count;
        std::uint64_t total = 0;
        for (const std::uint32_t child : children_[node])
            if (child != 0)
                total += level == kLeafLevel - 1 ? leafSums_[child].count : Subtotal(child, level + 1);
        return total;
    }

    static void AddSums(Sums& to, const Sums& from)
    {
        to.red += from.red;
        to.green += from.green;
        to.blue += from.blue;
        to.count += from.count;
    }

    // Folds a node's subtree into the node, which becomes a leaf.
    void Merge(std::uint32_t node, int level)
    {
        if (flags_[node] & kLeaf)
            return;
        for (size_t i = 0; i < 8; ++i) {
            const std::uint32_t child = children_[node][i];
            if (child == 0)
                continue;
            if (level == kLeafLevel - 1) {
                AddSums(sums_[node], leafSums_[child]);
                freeLeaves_.push_back(child);
            } else {
                Merge(child, level + 1);
                AddSums(sums_[node], sums_[child]);
                flags_[child] = static_cast<std::uint8_t>(flags_[child] & ~kAlive);
                free_.push_back(child);
            }
            children_[node][i] = 0;
            --leaves_;
        }
        flags_[node] |= kLeaf;
        ++leaves_;
    }

    static void Emit(const Sums& n, QList<QRgb>& colors)
    {
        if (n.count > 0)
            colors.push_back(qRgb(static_cast<int>((n.red + n.count / 2) / n.count),
                                  static_cast<int>((n.green + n.count / 2) / n.count),
                                  static_cast<int>((n.blue + n.count / 2) / n.count)));
    }

    void Collect(std::uint32_t node, int level, QList<QRgb>& colors) const
    {
        if (flags_[node] & kLeaf) {
            Emit(sums_[node], colors);
            return;
        }
        for (const std::uint32_t child : children_[node])
            if (child != 0) {
                if (level == kLeafLevel - 1)
                    Emit(leafSums_[child], colors);
                else
                    Collect(child, level + 1, colors);
            }
    }

    std::vector<Children> children_;
    std::vector<Sums> sums_;
    std::vector<std::uint8_t> flags_;
    std::vector<std::uint32_t> generation_;
    std::vector<std::uint32_t> free_;
    std::vector<Sums> leafSums_;
    std::vector<std::uint32_t> freeLeaves_;
    std::array<std::vector<Entry>, kLeafLevel> reducible_;
    int leaves_ = 0;
    int workingLeaves_;
};

// Tells whether a colour is one of a few, with a quick rejection for the
// many that are not.
class ColorSet {
public:
    explicit ColorSet(const QList<QRgb>& colors)
    {
        for (const QRgb c : colors) {
            colors_.push_back(c | 0xFF000000u);
            hashes_.set(Hash(c));
        }
    }
    [[nodiscard]] bool Contains(QRgb opaque) const
    {
        return hashes_.test(Hash(opaque)) && std::find(colors_.begin(), colors_.end(), opaque) != colors_.end();
    }

private:
    [[nodiscard]] static size_t Hash(QRgb c) { return ((c & 0xFFFFFFu) * 2654435761u) >> 20; }

    std::vector<QRgb> colors_;
    std::bitset<4096> hashes_;
};

} // namespace

QList<QRgb> OctreePalette(const QImage& image, int maxColors, const QList<QRgb>& covered)
{
    const Rgb32Rows pixels(image);
    const ColorSet skip(covered);
    std::vector<QRgb> converted;
    Octree tree(std::max(maxColors * 64, 4096));
    const int width = pixels.Width();
    const int height = pixels.Height();
    for (int y = 0; y < height; ++y) {
        const QRgb* row = pixels.Row(y, converted);
        QRgb previous = 0;
        bool havePrevious = false;
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (havePrevious && c == previous) {
                tree.Add(c);
                continue;
            }
            previous = c;
            havePrevious = !skip.Contains(c);
            if (havePrevious)
                tree.Add(c);
        }
    }
    tree.ReduceTo(maxColors);
    return tree.Colors();
}
