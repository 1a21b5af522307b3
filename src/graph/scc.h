#ifndef KORVANTH_GRAPH_SCC_H
#define KORVANTH_GRAPH_SCC_H

// Strongly connected components by Tarjan's algorithm.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stack>
#include <vector>

#include "graph/graph.h"
#include "utils/identity.h"

namespace graph {

namespace detail {

// Tarjan's depth-first search from `root`, whose record `rootData` is not yet
// visited. The search keeps its path in a vector instead of the call stack, so
// that a long path through a large graph cannot exhaust the stack; the
// visiting order and the components found are those of the recursive form.
// `dataOf(w)` returns a reference to w's record (fields index_, lowlink_,
// onStack_) that stays valid for the whole search; `done(set)` receives each
// component as it is completed.
template<class V, class E, class Data, class DataOf, class Done>
void tarjanSearch(const Graph<V, E>& graph, const std::shared_ptr<V>& root, Data& rootData,
                  DataOf&& dataOf, std::stack<std::shared_ptr<V>>& stack, std::int32_t& next,
                  Done&& done)
{
    using VertexPtr = std::shared_ptr<V>;
    using EdgeIterator = typename Graph<V, E>::EdgeRange::iterator;
    struct Frame {
        VertexPtr vertex;
        Data* data;
        EdgeIterator current;
        EdgeIterator end;
    };
    std::vector<Frame> frames;

    auto enter = [&](const VertexPtr& v, Data& d) {
        d.index_ = next;
        d.lowlink_ = next;
        ++next;
        d.onStack_ = true;
        stack.push(v);
        const typename Graph<V, E>::EdgeRange out = graph.outgoing(v);
        frames.push_back(Frame{v, &d, out.begin(), out.end()});
    };

    enter(root, rootData);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.current != top.end) {
            const VertexPtr w = (*top.current)->to();
            ++top.current;
            Data& wd = dataOf(w);
            if (wd.index_ == -1) {
                enter(w, wd);
            } else if (wd.onStack_) {
                top.data->lowlink_ = std::min(top.data->lowlink_, wd.index_);
            }
            continue;
        }
        const VertexPtr v = top.vertex;
        Data& vd = *top.data;
        frames.pop_back();
        if (vd.index_ == vd.lowlink_) {
            typename Graph<V, E>::VertexSet component;
            VertexPtr member;
            do {
                member = stack.top();
                stack.pop();
                dataOf(member).onStack_ = false;
                component.insert(member);
            } while (member != v);
            done(component);
        }
        if (!frames.empty()) {
            Data& parent = *frames.back().data;
            parent.lowlink_ = std::min(parent.lowlink_, vd.lowlink_);
        }
    }
}

} // namespace detail

// State of one search for strongly connected components.
template<class V, class E>
struct TarjanData {
    using VertexPtr = std::shared_ptr<V>;
    using VertexSet = typename Graph<V, E>::VertexSet;

    struct VertexData {
        std::int32_t index_ = -1;
        std::int32_t lowlink_ = -1;
        bool onStack_ = false;
    };

    explicit TarjanData(const Graph<V, E>& graph) : graph_(graph) {}

    const Graph<V, E>& graph_;
    std::map<VertexPtr, VertexData, utils::IdentityLess> vertexData_;
    std::stack<VertexPtr> stack_;
    // Every member of a component refers to one shared set of it, so a large
    // component costs its size once, not once per member.
    std::map<VertexPtr, std::shared_ptr<const VertexSet>, utils::IdentityLess> components_;
    std::int32_t nextIndex_ = 0;
};

// Visits v (and everything reachable from it that is not visited yet).
template<class V, class E>
void tarjanDFS(TarjanData<V, E>& data, typename TarjanData<V, E>::VertexData& vd,
               const std::shared_ptr<V>& v)
{
    detail::tarjanSearch(
        data.graph_, v, vd,
        [&data](const std::shared_ptr<V>& w) -> typename TarjanData<V, E>::VertexData& {
            return data.vertexData_[w];
        },
        data.stack_, data.nextIndex_,
        [&data](const typename TarjanData<V, E>::VertexSet& component) {
            auto shared = std::make_shared<const typename TarjanData<V, E>::VertexSet>(component);
            for (const auto& member : component) {
                data.components_[member] = shared;
            }
        });
}

// The strongly connected component of v, as the graph's outgoing ranges show it.
template<class V, class E>
typename Graph<V, E>::VertexSet sccOf(const Graph<V, E>& graph,
                                      const typename Graph<V, E>::VertexPtr& v)
{
    TarjanData<V, E> data(graph);
    tarjanDFS(data, data.vertexData_[v], v);
    return *data.components_[v];
}

} // namespace graph

#endif
