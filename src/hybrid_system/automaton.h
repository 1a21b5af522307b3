#ifndef KORVANTH_HYBRID_SYSTEM_AUTOMATON_H
#define KORVANTH_HYBRID_SYSTEM_AUTOMATON_H

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "graph/graph.h"
#include "hybrid_system/expression.h"
#include "hybrid_system/interface.h"
#include "hybrid_system/jump.h"
#include "hybrid_system/mode.h"
#include "hybrid_system/submodule.h"
#include "hybrid_system/variable.h"
#include "math/decimal.h"
#include "utils/identity.h"
#include "utils/iterator.h"
#include "utils/shared_data.h"
#include "utils/symbol_table.h"

namespace hsys {

// Marks the branch point of one jump.
class HSBranch : public utils::Identity {
public:
    static std::shared_ptr<HSBranch> create();
};

using HSBranchPtr = std::shared_ptr<HSBranch>;

// "branch"
std::ostream& operator<<(std::ostream& os, const HSBranch& branch);

// A vertex of the automaton graph: kind 0 a mode, 1 a branch point, 2 an
// interface port, 3 a submodule port.
class HSVertex : public graph::Vertex<HSVertex> {
public:
    struct Data {
        int type = -1;
        HSModePtr mode;
        HSBranchPtr branch;
        HSInterfacePtr interface;
        HSInterfacePortPtr interfacePort;
        HSSubmodulePtr submodule;
        HSSubmodulePortPtr submodulePort;
    };

    explicit HSVertex(const HSModePtr& mode);
    explicit HSVertex(const HSBranchPtr& branch);
    HSVertex(const HSInterfacePtr& interface, const HSInterfacePortPtr& port);
    HSVertex(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& port);
    // The copy shares the record but is a vertex of its own.
    HSVertex(const HSVertex& other) = default;
    ~HSVertex() override;

    std::shared_ptr<HSVertex> clone() const override;

    int type() const { return data_->type; }
    const HSModePtr& mode() const { return data_->mode; }
    const HSBranchPtr& branch() const { return data_->branch; }
    const HSInterfacePtr& interface() const { return data_->interface; }
    const HSInterfacePortPtr& interfacePort() const { return data_->interfacePort; }
    const HSSubmodulePtr& submodule() const { return data_->submodule; }
    const HSSubmodulePortPtr& submodulePort() const { return data_->submodulePort; }

    bool isMode() const { return type() == 0; }
    bool isBranch() const { return type() == 1; }
    bool isInterfacePort() const { return type() == 2; }
    bool isSubmodulePort() const { return type() == 3; }

private:
    utils::SharedData<Data> data_;
};

using HSVertexPtr = std::shared_ptr<HSVertex>;

std::ostream& operator<<(std::ostream& os, const HSVertex& vertex);

// An edge of the automaton graph: from a jump's source to its branch vertex
// (carrying the guard), or from the branch vertex to one target (carrying the
// reset and the probability).
class HSEdgeLabel : public graph::Edge<HSVertex, HSEdgeLabel> {
public:
    enum Type : int {
        MODE2BRANCH = 0,
        BRANCH2MODE = 1
    };

    struct Data {
        Type type = MODE2BRANCH;
        HSGuardPtr guard;
        HSUpdatePtr update;
        math::Decimal probability = math::Decimal(1);
    };

    HSEdgeLabel(const HSVertexPtr& from, const HSVertexPtr& to, const HSGuardPtr& guard);
    HSEdgeLabel(const HSVertexPtr& from, const HSVertexPtr& to, const HSUpdatePtr& update,
                const math::Decimal& probability);
    // The copy shares the record and the end points but is an edge of its own.
    HSEdgeLabel(const HSEdgeLabel& other) = default;
    ~HSEdgeLabel() override;

    std::shared_ptr<HSEdgeLabel> clone() const override;

    Type type() const { return data_->type; }
    const HSGuardPtr& guard() const { return data_->guard; }
    const HSUpdatePtr& update() const { return data_->update; }
    const math::Decimal& probability() const { return data_->probability; }
    bool isGuard() const { return type() == MODE2BRANCH; }
    bool isUpdate() const { return type() == BRANCH2MODE; }

    // The whole line: "FROM <source> <body>" or "<body>GOTO <target>".
    void declaration(std::ostream& os) const;

private:
    utils::SharedData<Data> data_;
};

using HSEdgeLabelPtr = std::shared_ptr<HSEdgeLabel>;

std::ostream& operator<<(std::ostream& os, const HSEdgeLabel::Type& type);
// The body of a label: "IF <guard> ", or "WITH PROB <p> SET <update> ".
std::ostream& operator<<(std::ostream& os, const HSEdgeLabel& label);

class HSAutomaton;
using HSAutomatonPtr = std::shared_ptr<HSAutomaton>;

// The hybrid automaton: name tables of variables, modes and submodules, the
// interface, and the jumps as a multigraph of mode, branch and port vertices.
// Copies of the handle are the same automaton.
class HSAutomaton {
public:
    using GraphType = graph::Graph<HSVertex, HSEdgeLabel>;
    using ModeTable = std::map<HSModePtr, HSVertexPtr, utils::IdentityLess>;
    using BranchTable = std::map<HSBranchPtr, HSVertexPtr, utils::IdentityLess>;
    using InterfacePortTable = std::map<HSInterfacePortPtr, HSVertexPtr, utils::IdentityLess>;
    using SubmodulePortTable = std::map<HSSubmodulePortPtr, HSVertexPtr, utils::IdentityLess>;
    using EdgeRange = utils::IteratorHolder<const HSEdgeLabelPtr>;

    struct Data {
        // An empty multigraph, made by HSAutomaton's constructor.
        std::shared_ptr<GraphType> graph;
        ModeTable modes;
        BranchTable branches;
        InterfacePortTable interfacePorts;
        SubmodulePortTable submodulePorts;
        utils::SymbolTable<HSVariable> variables;
        utils::SymbolTable<HSMode> modeNames;
        utils::SymbolTable<HSSubmodule> submodules;
        HSInterfacePtr interface;
    };

    HSAutomaton();

    static HSAutomatonPtr create();

    // Variables, by name.
    utils::Iteratable<const HSVariablePtr> variables() const;
    bool hasVariables() const;
    bool addVariable(const HSVariablePtr& variable);
    const HSVariablePtr& variable(const std::string& name) const;

    // Modes, in creation order.
    utils::Iteratable<const HSModePtr> modes() const;
    bool hasModes() const;
    bool addMode(const HSModePtr& mode);
    HSModePtr mode(const std::string& name) const;

    utils::Iteratable<const HSBranchPtr> branches() const;
    bool hasBranches() const;
    bool addBranch(const HSBranchPtr& branch);

    // Submodules, by name.
    utils::Iteratable<const HSSubmodulePtr> submodules() const;
    bool hasSubmodules() const;
    bool addSubmodule(const HSSubmodulePtr& submodule);
    const HSSubmodulePtr& submodule(const std::string& name) const;

    const HSInterfacePtr& interface() const;
    bool hasInterface() const;
    void setInterface(const HSInterfacePtr& interface);

    // Ports that have vertices, in creation order.
    utils::Iteratable<const HSInterfacePortPtr> interfacePorts() const;
    utils::Iteratable<const HSSubmodulePortPtr> submodulePorts() const;

    // The element's vertex, made when there is none; the graph only takes a
    // vertex in when an edge touches it.
    HSVertexPtr addVertex(const HSModePtr& mode);
    HSVertexPtr addVertex(const HSBranchPtr& branch);
    HSVertexPtr addVertex(const HSInterfacePtr& interface, const HSInterfacePortPtr& port);
    HSVertexPtr addVertex(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& port);

    // The element's vertex, or null; never makes one.
    HSVertexPtr vertex(const HSModePtr& mode) const;
    HSVertexPtr vertex(const HSBranchPtr& branch) const;
    HSVertexPtr vertex(const HSInterfacePortPtr& port) const;
    HSVertexPtr vertex(const HSSubmodulePortPtr& port) const;

    // One branch vertex per jump: the edges to the targets first, then the
    // guard edge from the source.
    void addJump(const HSJumpPtr& jump);
    void addEdge(const HSEdgeLabelPtr& edge);

    EdgeRange incoming(const HSModePtr& mode) const;
    EdgeRange incoming(const HSBranchPtr& branch) const;
    EdgeRange incoming(const HSInterfacePortPtr& port) const;
    EdgeRange incoming(const HSSubmodulePortPtr& port) const;
    EdgeRange outgoing(const HSModePtr& mode) const;
    EdgeRange outgoing(const HSBranchPtr& branch) const;
    EdgeRange outgoing(const HSInterfacePortPtr& port) const;
    EdgeRange outgoing(const HSSubmodulePortPtr& port) const;

private:
    EdgeRange incomingOf(const HSVertexPtr& vertex) const;
    EdgeRange outgoingOf(const HSVertexPtr& vertex) const;

    utils::SharedData<Data> data_;
};

// The printed automaton: DECL, the interface, SUBMODULES, MODES, JUMPS.
std::ostream& operator<<(std::ostream& os, const HSAutomaton& automaton);

} // namespace hsys

#endif
