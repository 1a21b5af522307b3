/*
 * Compares the graph text writers with complete expected strings, so a change of one blank or line
 * break in the output fails here. The exporter tests build a multigraph or a view of one and write
 * it to a stream or a file; the file tests also cover what stays on disk and which warning appears
 * when writing fails. The tests of graph::dot build its descriptors and its object model directly,
 * without a multigraph, and watch how numbers are given out while the text is written. The last
 * test covers the plain stream output of a graph.
 */
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "graph/dot.h"
#include "graph/multigraph.h"
#include "graph/subgraph.h"
#include "support/captured_streams.h"
#include "support/scratch_directory.h"
#include "test_types.h"

using namespace graph_test;

namespace {

using Exporter = graph::dot::DotExporter<Node, Link>;

// The stream form also serves the file tests as the expected content, so both forms must give the
// same text.
std::string toDot(const G::ConstPtrType& g)
{
    std::ostringstream os;
    Exporter::graphToDot(os, g);
    return os.str();
}

// Common start of the exporter's output. The vertex lines follow, then an empty line, the edges
// and the closing brace; an empty graph adds just the empty line and the brace.
const std::string head = "digraph \n{\n\trankdir=TB;\n\t\n";

} // namespace

TEST(DotExporter, EmptyGraph)
{
    EXPECT_EQ(toDot(MG::create()), head + "\n}");
}

TEST(DotExporter, NumbersVerticesAndWritesEdgesUnderTheirSource)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b"), lonely = node("lonely");
    // Vertices and edges are added out of order on purpose: "lonely" goes in first but becomes v3,
    // and the loop at b is the first edge but is written after both edges of a. Edges with the
    // same source keep the order in which they were added.
    g->addVertex(lonely);
    g->addEdge(b, b, std::string("loop"));
    g->addEdge(a, b, std::string("first"));
    g->addEdge(a, b, std::string("second"));
    g->addEdge(b, a, std::string("x := 1\ny := 2"));

    EXPECT_EQ(toDot(g), head +
                            "\tv1 [label=\"a\",shape=ellipse,];\n"
                            "\tv2 [label=\"b\",shape=ellipse,];\n"
                            "\tv3 [label=\"lonely\",shape=ellipse,];\n"
                            "\n"
                            "\tv1 -> v2 [label=\"first\",shape=normal,];\n"
                            "\tv1 -> v2 [label=\"second\",shape=normal,];\n"
                            "\tv2 -> v2 [label=\"loop\",shape=normal,];\n"
                            "\tv2 -> v1 [label=\"x := 1\ny := 2\",shape=normal,];\n"
                            "}");
}

TEST(DotExporter, ViewWritesOnlyWhatItShows)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b"), c = node("c");
    g->addEdge(a, b, std::string("in"));
    g->addEdge(b, c, std::string("out"));
    // Numbers are given per written graph: without a, b becomes v1, and the edge "in" disappears
    // with its source.
    auto view = graph::Subgraph<Node, Link>::create(g, NodeSet{b, c});
    EXPECT_EQ(toDot(view), head +
                               "\tv1 [label=\"b\",shape=ellipse,];\n"
                               "\tv2 [label=\"c\",shape=ellipse,];\n"
                               "\n"
                               "\tv1 -> v2 [label=\"out\",shape=normal,];\n"
                               "}");
}

TEST(DotExporter, WritesFilesAndWarnsWhenItCannot)
{
    auto g = MG::create();
    g->addVertex(node("only"));
    // The process id keeps test runs that share the temporary directory apart.
    const std::string name = testing::TempDir() + "korvanth_graph_dot_test." + std::to_string(::getpid()) + ".dot";
    {
        std::ofstream stale(name);
        stale << "stale content that is longer than the graph text, to be truncated away";
    }
    testing::internal::CaptureStderr();
    Exporter::graphToDot(name, g);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), toDot(g));
    std::remove(name.c_str());

    const std::string missing = testing::TempDir() + "no_such_dir_korvanth/graph.dot";
    testing::internal::CaptureStderr();
    Exporter::graphToDot(missing, g);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ WW ] Could not write dot file " + missing + "\n");
    EXPECT_FALSE(std::ifstream(missing).good());
}

// The limit on the size of a file a process writes stands in for a full
// disk: the write fails past it (the signal it would send is ignored).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered, since its default action would end the test
    // process at the first write past the limit.
    explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can
        // raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The handler comes back after the limit, so the default action is not in force while the
        // low limit still applies.
        std::signal(SIGXFSZ, handler_);
    }
    // A second owner would restore the limit and the handler twice.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int);
};

// A file that cannot be written whole is not written at all: neither a cut
// file nor the temporary one stays, and a file of that name from before is
// left as it was.
TEST(DotExporter, AFailedWriteLeavesNoCutFile)
{
    auto g = MG::create();
    for (const char* name : {"a", "b", "c", "d"}) {
        g->addVertex(node(name));
    }
    test_support::ScratchDirectory directory;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // limit applies.
    std::ofstream("earlier.dot") << "earlier";
    test_support::CapturedStreams streams;
    {
        // Half of the full text lets the write begin but not finish. The size is computed before
        // the limit is set, and the block ends before the checks, so they run under the usual
        // limit.
        FileSizeLimit full(toDot(g).size() / 2);
        Exporter::graphToDot("fresh.dot", g);
        Exporter::graphToDot("earlier.dot", g);
    }
    EXPECT_EQ(streams.err(), "[ WW ] Could not write dot file fresh.dot\n[ WW ] Could not write dot file earlier.dot\n");
    EXPECT_EQ(directory.files(), std::vector<std::string>{"earlier.dot"});
    EXPECT_EQ(directory.read("earlier.dot"), "earlier");
}

// The text goes to a temporary name that the exporter creates itself: one
// that exists already, a link planted in a shared directory say, is passed
// over and not written through.
TEST(DotExporter, NeverWritesThroughATemporaryNameThatExists)
{
    auto g = MG::create();
    g->addVertex(node("only"));
    test_support::ScratchDirectory directory;
    std::ofstream("victim") << "untouched";
    // This must match the temporary name the exporter tries, process id and number included; if
    // that scheme changes, change it here too, or the link is no longer in its way.
    const std::string taken = ".graph.dot." + std::to_string(::getpid()) + ".0.tmp";
    std::filesystem::create_symlink("victim", taken);
    Exporter::graphToDot("graph.dot", g);
    EXPECT_EQ(directory.read("victim"), "untouched");
    EXPECT_EQ(directory.read("graph.dot"), toDot(g));
    // The planted link is still there, and the exporter's own temporary file is gone.
    EXPECT_EQ(directory.files(), (std::vector<std::string>{taken, "graph.dot", "victim"}));
}

TEST(DotVocabulary, WritesItsWords)
{
    using namespace graph::dot;
    std::ostringstream os;
    // A number without a word, here 21, writes nothing, which leaves the two bars side by side.
    // Rank values write a whole attribute, such as "ranktype=sink;", and RankDirection::NONE
    // writes nothing.
    os << NodeShape::BOX << NodeShape::MRECORD << "|" << static_cast<NodeShape>(21) << "|"
       << ArrowShape::VEE << RankType::SINK << RankDirection::NONE << RankDirection::RL
       << Color::BLACK << GraphType::GRAPH;
    EXPECT_EQ(os.str(), "boxMrecord||veeranktype=sink;rankdir=RL;blackgraph");

    GraphDescriptor strict;
    strict.strict_ = true;
    strict.id_ = 0;
    GraphDecoration decoration;
    // With a rank type set, its attribute fills the place between the tab and the line end that
    // stays empty in head.
    decoration.rankType_ = RankType::SAME;
    std::ostringstream more;
    more << strict << "|" << decoration << NodeDecoration() << ArrowDecoration();
    EXPECT_EQ(more.str(), "strict digraph 0 |\trankdir=TB;\n\tranktype=same;\nshape=ellipse,shape=normal,");
}

TEST(DotObjectModel, WritesClustersAndTheirMembers)
{
    using namespace graph::dot;
    DotGraph top(GraphType::DIGRAPH, RankDirection::LR);
    auto cluster = std::make_shared<DotSubgraph>("group", Color::WHITE, RankDirection::TB);
    auto x = std::make_shared<DotVertex>("x", NodeShape::CIRCLE);
    auto y = std::make_shared<DotVertex>("y", NodeShape::BOX);
    cluster->vertices_ = {x, y};
    cluster->edges_ = {std::make_shared<DotEdge>(x, y, "e", ArrowShape::DOT)};
    auto z = std::make_shared<DotVertex>("z", NodeShape::POINT);
    top.vertices_ = {cluster, z};
    // y was numbered inside the cluster and keeps v_2 when this outer edge is written; z is the
    // next vertex and gets v_3. Clusters count separately from vertices.
    top.edges_ = {std::make_shared<DotEdge>(y, z, "f", ArrowShape::NORMAL)};

    std::ostringstream os;
    os << top;
    EXPECT_EQ(os.str(),
              "digraph\n{\n"
              "subgraph cluster_1\n{\ncolor=white;\nrankdir=TB;\nlabel=\"group\";\n"
              "v_1 [ label=\"x\", shape=circle ];\n"
              "v_2 [ label=\"y\", shape=box ];\n"
              "v_1 -> v_2 [ label=\"e\", shape=dot ];\n"
              "}\n"
              "v_3 [ label=\"z\", shape=point ];\n"
              "v_2 -> v_3 [ label=\"f\", shape=normal ];\n"
              "}");
}

TEST(DotObjectModel, EdgeToAnUnwrittenVertexLeavesTheNumberingAlone)
{
    using namespace graph::dot;
    DotGraph top(GraphType::GRAPH, RankDirection::NONE);
    auto x = std::make_shared<DotVertex>("x", NodeShape::BOX);
    auto late = std::make_shared<DotVertex>("late", NodeShape::BOX);
    auto cluster = std::make_shared<DotSubgraph>("", Color::BLACK, RankDirection::NONE);
    // Writing an edge gives out no number: late has none yet and appears as v_0. When its own line
    // is written it gets v_2, the number right after x, so the early mention used none up.
    cluster->edges_ = {std::make_shared<DotEdge>(x, late, "early", ArrowShape::NONE)};
    cluster->vertices_ = {x};
    top.vertices_ = {cluster, late};

    std::ostringstream os;
    os << top;
    EXPECT_EQ(os.str(),
              "graph\n{\n"
              "subgraph cluster_1\n{\ncolor=black;\n"
              "v_1 [ label=\"x\", shape=box ];\n"
              "v_1 -> v_0 [ label=\"early\", shape=none ];\n"
              "}\n"
              "v_2 [ label=\"late\", shape=box ];\n"
              "}");
}

TEST(GraphText, WritesEachEdgeUnderBothEnds)
{
    auto g = MG::create();
    auto a = node("a"), b = node("b");
    g->addEdge(a, b, std::string("ab"));
    std::ostringstream os;
    os << *g;
    // Each vertex name is followed by the labels of its edges, incoming ones too, so the single
    // edge "ab" appears under a and again under b.
    EXPECT_EQ(os.str(), "a\nab\nb\nab\n");
}
