/*
 * Turns graphs into Graphviz DOT text. Enum values index word tables through writeWord,
 * descriptors and decorations combine those words, and a DotGraph is written by recursion into its
 * clusters. One DotExportData goes through a whole DotGraph write: vertex export enters the
 * numbers that edge export looks up, so vertices come before edges at each level. DotFile gathers
 * text in memory until close() passes it to replaceFile; a failure there is reported on standard
 * error, not thrown.
 */
#include "graph/dot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <sstream>

#include "utils/write_all.h"

namespace graph {
namespace dot {

namespace {

// A rename within one directory replaces the target at once, so readers
// never see it half written. The temporary name is created exclusively: a
// name someone else made, a link in a shared directory say, is never written
// through. False when anything failed; the temporary file is then gone.
bool replaceFile(const std::string& target, const std::string& text)
{
    const std::string::size_type slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // For "out/g.dot" in process 4711 the first temporary name is "out/.g.dot.4711.0.tmp". It
    // stays in the target's directory because rename() cannot cross file systems.
    const std::string stem = directory + "." + name + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = stem + std::to_string(attempt) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A taken name moves on to the next number, up to 100 tries; other open errors give up
            // at once.
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        bool stored = utils::writeAll(fd, text.data(), text.size());
        // close() stands first so that the descriptor is released even after a failed write. Its
        // own failure counts too, since some file systems report a write error only then.
        stored = ::close(fd) == 0 && stored;
        if (stored && ::rename(temporary.c_str(), target.c_str()) == 0) {
            return true;
        }
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

// N comes from the table itself, so the range check follows its length: with 5 words, value 4
// writes the last one, while 5 or -1 writes nothing.
template<std::size_t N>
std::ostream& writeWord(std::ostream& os, std::int32_t value, const char* const (&words)[N])
{
    if (value >= 0 && static_cast<std::size_t>(value) < N) {
        os << words[value];
    }
    return os;
}

} // namespace

std::ostream& operator<<(std::ostream& os, GraphType value)
{
    static const char* const words[] = {"graph", "digraph"};
    return writeWord(os, static_cast<std::int32_t>(value), words);
}

std::ostream& operator<<(std::ostream& os, Color value)
{
    static const char* const words[] = {"white", "black"};
    return writeWord(os, static_cast<std::int32_t>(value), words);
}

std::ostream& operator<<(std::ostream& os, RankDirection value)
{
    // A word's place is its enumerator's value, LR = 2 giving "rankdir=LR;", so table and enum
    // must change together. The empty first word keeps that match for NONE.
    static const char* const words[] = {"", "rankdir=TB;", "rankdir=LR;", "rankdir=BT;", "rankdir=RL;"};
    return writeWord(os, static_cast<std::int32_t>(value), words);
}

std::ostream& operator<<(std::ostream& os, RankType value)
{
    static const char* const words[] = {"",
                                        "ranktype=same;",
                                        "ranktype=min;",
                                        "ranktype=source;",
                                        "ranktype=max;",
                                        "ranktype=sink;"};
    return writeWord(os, static_cast<std::int32_t>(value), words);
}

std::ostream& operator<<(std::ostream& os, ArrowShape value)
{
    static const char* const words[] = {"box", "crow", "diamond", "dot", "inv",
                                        "none", "normal", "tee", "vee"};
    return writeWord(os, static_cast<std::int32_t>(value), words);
}

std::ostream& operator<<(std::ostream& os, NodeShape value)
{
    static const char* const words[] = {
        "box",      "polygon", "ellipse",      "circle",        "point",         "egg",
        "triangle", "plaintext", "diamond",    "trapezium",     "parallelogram", "house",
        "pentagon", "hexagon", "septagon",     "octagon",       "doublecircle",  "doubleoctagon",
        "tripleoctagon", "record", "Mrecord"};
    return writeWord(os, static_cast<std::int32_t>(value), words);
}

std::ostream& operator<<(std::ostream& os, const GraphDescriptor& descriptor)
{
    if (descriptor.strict_) {
        os << "strict ";
    }
    os << descriptor.type_ << " ";
    // A negative id leaves the graph unnamed: the defaults give "digraph ", strict with id 3 gives
    // "strict digraph 3 ".
    if (descriptor.id_ >= 0) {
        os << descriptor.id_ << " ";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const GraphDecoration& decoration)
{
    return os << "\t" << decoration.rankDirection_ << std::endl
              << "\t" << decoration.rankType_ << std::endl;
}

std::ostream& operator<<(std::ostream& os, const NodeDecoration& decoration)
{
    // The comma may stand before the closing bracket, as DOT attribute lists accept a trailing
    // separator.
    return os << "shape=" << decoration.shape_ << ",";
}

std::ostream& operator<<(std::ostream& os, const ArrowDecoration& decoration)
{
    return os << "shape=" << decoration.shape_ << ",";
}

detail::DotFile::DotFile(const std::string& filename)
    : filename_(filename), text_(std::make_unique<std::ostringstream>())
{
}

// Drops text that close() has not stored, so an export that throws midway leaves the target alone.
// Defined here because deleting the stream needs its complete type.
detail::DotFile::~DotFile() = default;

std::ostream& detail::DotFile::stream() { return *text_; }

void detail::DotFile::close()
{
    // A stream in a failed state may hold cut-off text, so it is not stored.
    if (!*text_ || !replaceFile(filename_, text_->str())) {
        std::cerr << "[ WW ] Could not write dot file " << filename_ << std::endl;
    }
}

DotVertex::~DotVertex() = default;
DotGraph::~DotGraph() = default;
DotSubgraph::~DotSubgraph() = default;

std::ostream& operator<<(std::ostream& os, const DotGraph& graph)
{
    os << graph.type_ << std::endl << "{" << std::endl;
    DotExportData data;
    for (const auto& vertex : graph.vertices_) {
        recDotExport(os, data, vertex);
    }
    for (const auto& edge : graph.edges_) {
        recDotExport(os, data, edge);
    }
    return os << "}";
}

void recDotExport(std::ostream& os, DotExportData& data, const std::shared_ptr<DotVertex>& vertex)
{
    if (const auto cluster = std::dynamic_pointer_cast<const DotSubgraph>(vertex)) {
        // The cluster is entered before its content, so an outer cluster gets 1 and the first one
        // nested in it 2. Graphviz draws a subgraph as a box when its name starts with "cluster".
        const auto number = static_cast<std::uint32_t>(data.clusters_.size() + 1);
        data.clusters_[cluster] = number;
        os << "subgraph cluster_" << number << std::endl << "{" << std::endl;
        os << "color=" << cluster->color_ << ";" << std::endl;
        if (cluster->rankDirection_ != RankDirection::NONE) {
            os << cluster->rankDirection_ << std::endl;
        }
        if (!cluster->label_.empty()) {
            os << "label=\"" << cluster->label_ << "\";" << std::endl;
        }
        for (const auto& inner : cluster->vertices_) {
            recDotExport(os, data, inner);
        }
        for (const auto& edge : cluster->edges_) {
            recDotExport(os, data, edge);
        }
        os << "}" << std::endl;
        return;
    }
    // Numbers run on across cluster borders, which keeps names unique in the output: two plain
    // vertices followed by a cluster holding one give v_1, v_2 and, inside cluster_1, v_3.
    const auto number = static_cast<std::uint32_t>(data.vertices_.size() + 1);
    data.vertices_[vertex] = number;
    os << "v_" << number << " [ " << "label=\"" << vertex->label_ << "\", shape=" << vertex->shape_
       << " ];" << std::endl;
}

void recDotExport(std::ostream& os, DotExportData& data, const std::shared_ptr<DotEdge>& edge)
{
    // An end not written yet reads as 0 and gets no entry: an entry would
    // count as a numbered vertex and shift the numbers of the vertices after.
    const auto number = [&data](const std::shared_ptr<DotVertex>& end) -> std::uint32_t {
        const auto it = data.vertices_.find(end);
        return it == data.vertices_.end() ? 0 : it->second;
    };
    os << "v_" << number(edge->source_) << " -> v_" << number(edge->target_) << " [ " << "label=\""
       << edge->label_ << "\", shape=" << edge->shape_ << " ];" << std::endl;
}

} // namespace dot
} // namespace graph
