#ifndef KORVANTH_TESTS_GRAPH_TEST_TYPES_H
#define KORVANTH_TESTS_GRAPH_TEST_TYPES_H

// Small vertex and edge types for the graph library's tests: a named vertex
// and a labelled edge, both printing their text.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "graph/multigraph.h"

namespace graph_test {

class Node : public graph::Vertex<Node> {
public:
    explicit Node(const std::string& name = "") : name_(name) {}
    std::shared_ptr<Node> clone() const override { return std::make_shared<Node>(*this); }
    std::string name_;
};

class Link : public graph::Edge<Node, Link> {
public:
    Link(const std::shared_ptr<Node>& from, const std::shared_ptr<Node>& to, const std::string& label = "")
        : graph::Edge<Node, Link>(from, to), label_(label)
    {
    }
    std::shared_ptr<Link> clone() const override { return std::make_shared<Link>(*this); }
    std::string label_;
};

inline std::ostream& operator<<(std::ostream& os, const Node& n) { return os << n.name_; }
inline std::ostream& operator<<(std::ostream& os, const Link& l) { return os << l.label_; }

using G = graph::Graph<Node, Link>;
using MG = graph::MultiGraph<Node, Link>;
using NodePtr = std::shared_ptr<Node>;
using LinkPtr = std::shared_ptr<Link>;
using NodeSet = G::VertexSet;

template<class Range>
auto collect(const Range& range)
{
    std::vector<std::decay_t<decltype(*range.begin())>> out;
    for (const auto& x : range) {
        out.push_back(x);
    }
    return out;
}

// Names of the vertices in range order.
template<class Range>
std::string names(const Range& range)
{
    std::string out;
    for (const auto& v : range) {
        out += v->name_ + " ";
    }
    return out;
}

// "from->to" per edge in range order.
template<class Range>
std::string arcs(const Range& range)
{
    std::string out;
    for (const auto& e : range) {
        out += e->from()->name_ + "->" + e->to()->name_ + " ";
    }
    return out;
}

inline NodePtr node(const std::string& name) { return std::make_shared<Node>(name); }

// Every edge of the graph as "from->to", walked vertex by vertex.
inline std::string allArcs(const G& g)
{
    std::string out;
    for (const auto& v : g.vertices()) {
        out += arcs(g.outgoing(v));
    }
    return out;
}

} // namespace graph_test

#endif
