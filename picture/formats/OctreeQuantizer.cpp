#include "OctreeQuantizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kLeafLevel = 8; // one level per bit of a channel

// The tree, with nodes in one vector and children by index (0 = none).
// Nodes freed by merging are reused; the lists of reducible nodes hold a
// generation with each index so that a reused node is not taken for the
// one that was merged away.
class Octree {
public:
    // While the picture is read, leaves are merged whenever there are more
    // than this many, which bounds the memory for pictures of many colours.
    explicit Octree(int workingLeaves) : workingLeaves_(workingLeaves) { nodes_.emplace_back(); }

    void Add(QRgb c)
    {
        std::uint32_t node = 0;
        for (int level = 0; level < kLeafLevel && !nodes_[node].leaf; ++level) {
            const int shift = 7 - level;
            const auto child = static_cast<unsigned>((((qRed(c) >> shift) & 1) << 2)
                                                     | (((qGreen(c) >> shift) & 1) << 1) | ((qBlue(c) >> shift) & 1));
            std::uint32_t next = nodes_[node].children[child];
            if (next == 0) {
                next = NewNode(level + 1);
                nodes_[node].children[child] = next;
            }
            node = next;
        }
        Node& n = nodes_[node];
        n.red += qRed(c);
        n.green += qGreen(c);
        n.blue += qBlue(c);
        ++n.count;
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
                weighted.emplace_back(Subtotal(e.index), e);
            std::sort(weighted.begin(), weighted.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
            while (!weighted.empty() && leaves_ > maxLeaves) {
                const Entry e = weighted.back().second;
                weighted.pop_back();
                if (Current(e))
                    Merge(e.index);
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
        Collect(0, colors);
        return colors;
    }

private:
    struct Node {
        std::array<std::uint32_t, 8> children{};
        std::uint64_t red = 0, green = 0, blue = 0, count = 0;
        std::uint32_t generation = 0;
        bool leaf = false;
        bool alive = true;
    };
    struct Entry {
        std::uint32_t index;
        std::uint32_t generation;
    };

    [[nodiscard]] bool Current(const Entry& e) const
    {
        const Node& n = nodes_[e.index];
        return n.alive && !n.leaf && n.generation == e.generation;
    }

    std::uint32_t NewNode(int level)
    {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            const std::uint32_t generation = nodes_[index].generation + 1;
            nodes_[index] = Node{};
            nodes_[index].generation = generation;
        } else {
            index = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
        }
        if (level == kLeafLevel) {
            nodes_[index].leaf = true;
            ++leaves_;
        } else {
            reducible_[static_cast<size_t>(level)].push_back(Entry{index, nodes_[index].generation});
        }
        return index;
    }

    [[nodiscard]] std::uint64_t Subtotal(std::uint32_t node) const
    {
        const Node& n = nodes_[node];
        if (n.leaf)
            return n.count;
        std::uint64_t total = 0;
        for (const std::uint32_t child : n.children)
            if (child != 0)
                total += Subtotal(child);
        return total;
    }

    // Folds a node's subtree into the node, which becomes a leaf.
    void Merge(std::uint32_t node)
    {
        if (nodes_[node].leaf)
            return;
        for (size_t i = 0; i < 8; ++i) {
            const std::uint32_t child = nodes_[node].children[i];
            if (child == 0)
                continue;
            Merge(child);
            Node& c = nodes_[child];
            Node& n = nodes_[node];
            n.red += c.red;
            n.green += c.green;
            n.blue += c.blue;
            n.count += c.count;
            n.children[i] = 0;
            c.alive = false;
            free_.push_back(child);
            --leaves_;
        }
        nodes_[node].leaf = true;
        ++leaves_;
    }

    void Collect(std::uint32_t node, QList<QRgb>& colors) const
    {
        const Node& n = nodes_[node];
        if (n.leaf) {
            if (n.count > 0)
                colors.push_back(qRgb(static_cast<int>((n.red + n.count / 2) / n.count),
                                      static_cast<int>((n.green + n.count / 2) / n.count),
                                      static_cast<int>((n.blue + n.count / 2) / n.count)));
            return;
        }
        for (const std::uint32_t child : n.children)
            if (child != 0)
                Collect(child, colors);
    }

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> free_;
    std::array<std::vector<Entry>, kLeafLevel> reducible_;
    int leaves_ = 0;
    int workingLeaves_;
};

} // namespace

QList<QRgb> OctreePalette(const QImage& image, int maxColors, const std::function<bool(QRgb)>& skip)
{
    const QImage pixels = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    Octree tree(std::max(maxColors * 64, 4096));
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        QRgb previous = 0;
        bool havePrevious = false;
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (havePrevious && c == previous) {
                tree.Add(c);
                continue;
            }
            previous = c;
            havePrevious = !(skip && skip(c));
            if (havePrevious)
                tree.Add(c);
        }
    }
    tree.ReduceTo(maxColors);
    return tree.Colors();
}
