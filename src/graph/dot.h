#ifndef KORVANTH_GRAPH_DOT_H
#define KORVANTH_GRAPH_DOT_H

// Graphviz DOT output of graphs and graph views, the DOT vocabulary it writes,
// and a small object model of DOT graphs with clusters.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "utils/exception.h"
#include "utils/identity.h"

namespace graph {
namespace dot {

enum class GraphType : std::int32_t { GRAPH = 0, DIGRAPH = 1 };
enum class Color : std::int32_t { WHITE = 0, BLACK = 1 };
enum class RankDirection : std::int32_t { NONE = 0, TB = 1, LR = 2, BT = 3, RL = 4 };
enum class RankType : std::int32_t { NONE = 0, SAME = 1, MIN = 2, SOURCE = 3, MAX = 4, SINK = 5 };
enum class ArrowShape : std::int32_t {
    BOX = 0,
    CROW = 1,
    DIAMOND = 2,
    DOT = 3,
    INV = 4,
    NONE = 5,
    NORMAL = 6,
    TEE = 7,
    VEE = 8
};
enum class NodeShape : std::int32_t {
    BOX = 0,
    POLYGON = 1,
    ELLIPSE = 2,
    CIRCLE = 3,
    POINT = 4,
    EGG = 5,
    TRIANGLE = 6,
    PLAINTEXT = 7,
    DIAMOND = 8,
    TRAPEZIUM = 9,
    PARALLELOGRAM = 10,
    HOUSE = 11,
    PENTAGON = 12,
    HEXAGON = 13,
    SEPTAGON = 14,
    OCTAGON = 15,
    DOUBLECIRCLE = 16,
    DOUBLEOCTAGON = 17,
    TRIPLEOCTAGON = 18,
    RECORD = 19,
    MRECORD = 20
};

// Each writes its DOT text; a value outside its table writes nothing.
std::ostream& operator<<(std::ostream& os, GraphType value);
std::ostream& operator<<(std::ostream& os, Color value);
std::ostream& operator<<(std::ostream& os, RankDirection value);
std::ostream& operator<<(std::ostream& os, RankType value);
std::ostream& operator<<(std::ostream& os, ArrowShape value);
std::ostream& operator<<(std::ostream& os, NodeShape value);

struct GraphDescriptor {
    GraphType type_ = GraphType::DIGRAPH;
    bool strict_ = false;
    std::int32_t id_ = -1;
};

struct GraphDecoration {
    RankDirection rankDirection_ = RankDirection::TB;
    RankType rankType_ = RankType::NONE;
};

struct NodeDecoration {
    NodeShape shape_ = NodeShape::ELLIPSE;
};

struct ArrowDecoration {
    ArrowShape shape_ = ArrowShape::NORMAL;
};

std::ostream& operator<<(std::ostream& os, const GraphDescriptor& descriptor);
std::ostream& operator<<(std::ostream& os, const GraphDecoration& decoration);
std::ostream& operator<<(std::ostream& os, const NodeDecoration& decoration);
std::ostream& operator<<(std::ostream& os, const ArrowDecoration& decoration);

// Customisation points of the export; every graph gets the defaults.
template<class V, class E>
GraphDescriptor descriptor(const Graph<V, E>&)
{
    static const GraphDescriptor value;
    return value;
}
template<class V, class E>
GraphDecoration decoration(const Graph<V, E>&)
{
    static const GraphDecoration value;
    return value;
}
template<class V>
NodeDecoration vertexDecoration(const V&)
{
    static const NodeDecoration value;
    return value;
}
template<class E>
ArrowDecoration edgeDecoration(const E&)
{
    static const ArrowDecoration value;
    return value;
}

namespace detail {

// A dot file to be written: the text is gathered first and stored by
// close(), so that a file of the name holds either the whole text or
// nothing of it (an error, a full disk). The string stream lives in one
// translation unit instead of every user of the exporter.
class DotFile {
public:
    explicit DotFile(const std::string& filename);
    DotFile(const DotFile&) = delete;
    DotFile& operator=(const DotFile&) = delete;
    ~DotFile();

    std::ostream& stream();
    // Writes the text under a temporary name in the file's directory and
    // renames it to the file's name once complete. A file that could not be
    // written gets a warning on standard error and leaves no file of either
    // name; the run goes on without it.
    void close();

private:
    std::string filename_;
    std::unique_ptr<std::ostringstream> text_;
};

} // namespace detail

// Writes a graph (a stored graph or a view) as a DOT digraph; vertex and edge
// labels are their stream texts, written as they are.
template<class V, class E>
class DotExporter {
public:
    using GraphConstPtr = std::shared_ptr<const Graph<V, E>>;

    static void graphToDot(const std::string& filename, const GraphConstPtr& graph)
    {
        detail::DotFile file(filename);
        graphToDot(file.stream(), graph);
        file.close();
    }

    static void graphToDot(std::ostream& os, const GraphConstPtr& graph)
    {
        if (!graph) {
            throw utils::NullPointerException("Will not export a null pointer");
        }
        prolog(os, *graph);
        std::map<std::shared_ptr<V>, std::int32_t, utils::IdentityLess> numbers;
        std::int32_t count = 0;
        for (const auto& v : graph->vertices()) {
            numbers[v] = ++count;
            os << "\tv" << count << " [" << "label=\"" << *v << "\"," << vertexDecoration<V>(*v)
               << "];" << std::endl;
        }
        os << std::endl;
        const auto number = [&numbers](const std::shared_ptr<V>& v) {
            const auto it = numbers.find(v);
            return it == numbers.end() ? 0 : it->second;
        };
        for (const auto& v : graph->vertices()) {
            for (const auto& e : graph->outgoing(v)) {
                os << "\tv" << number(e->from()) << " -> v" << number(e->to()) << " [" << "label=\""
                   << *e << "\"," << edgeDecoration<E>(*e) << "];" << std::endl;
            }
        }
        epilog(os, *graph);
    }

    static void prolog(std::ostream& os, const Graph<V, E>& graph)
    {
        const GraphDecoration graphDecoration = decoration<V, E>(graph);
        const GraphDescriptor graphDescriptor = descriptor<V, E>(graph);
        os << graphDescriptor << std::endl << "{" << std::endl << graphDecoration;
    }

    static void epilog(std::ostream& os, const Graph<V, E>&) { os << "}"; }
};

// Object model of DOT graphs with clusters.

class DotVertex : public utils::Identity {
public:
    DotVertex(const std::string& label, NodeShape shape) : label_(label), shape_(shape) {}
    virtual ~DotVertex();

    std::string label_;
    NodeShape shape_;
};

class DotEdge {
public:
    DotEdge(const std::shared_ptr<DotVertex>& source, const std::shared_ptr<DotVertex>& target,
            const std::string& label, ArrowShape shape)
        : source_(source), target_(target), label_(label), shape_(shape)
    {
    }

    std::shared_ptr<DotVertex> source_;
    std::shared_ptr<DotVertex> target_;
    std::string label_;
    ArrowShape shape_;
};

class DotGraph {
public:
    DotGraph(GraphType type, RankDirection rankDirection) : type_(type), rankDirection_(rankDirection) {}
    virtual ~DotGraph();

    GraphType type_;
    RankDirection rankDirection_;
    std::vector<std::shared_ptr<DotVertex>> vertices_;
    std::vector<std::shared_ptr<DotEdge>> edges_;
};

// A cluster: a vertex of its parent graph and a graph of its own.
class DotSubgraph : public DotVertex, public DotGraph {
public:
    DotSubgraph(const std::string& label, Color color, RankDirection rankDirection)
        : DotVertex(label, NodeShape::BOX), DotGraph(GraphType::DIGRAPH, rankDirection), color_(color)
    {
    }
    ~DotSubgraph() override;

    Color color_;
};

// Numbers given during one write; plain vertices and clusters count apart.
struct DotExportData {
    std::map<std::shared_ptr<const DotVertex>, std::uint32_t, utils::IdentityLess> vertices_;
    std::map<std::shared_ptr<const DotSubgraph>, std::uint32_t, utils::IdentityLess> clusters_;
};

std::ostream& operator<<(std::ostream& os, const DotGraph& graph);
void recDotExport(std::ostream& os, DotExportData& data, const std::shared_ptr<DotVertex>& vertex);
void recDotExport(std::ostream& os, DotExportData& data, const std::shared_ptr<DotEdge>& edge);

} // namespace dot
} // namespace graph

#endif
