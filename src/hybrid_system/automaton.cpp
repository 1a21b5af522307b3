/*
 * Builds, queries and prints a hybrid automaton whose jumps are held as edges of a directed
 * multigraph. Modes, branch points and ports are each mapped by identity to one graph vertex.
 * addJump fetches or makes those vertices and then links them through a fresh branch vertex.
 * Queries by element go the other way: they look up the vertex in its table and then ask the graph
 * for its edge range. Printing walks the name and vertex tables and writes each branch from its
 * edges, so an edge shows up only if its branch vertex came from the branch table.
 */
#include "hybrid_system/automaton.h"

#include <sstream>
#include <string>

#include "graph/multigraph.h"
#include "hybrid_system/hs_exception.h"
#include "hybrid_system/lookup.h"
#include "utils/exception.h"

namespace hsys {

namespace {

// The element's vertex from the table, made first when there is none.
template<class Table, class Key, class... Args>
HSVertexPtr vertexOf(Table& table, const Key& key, const Args&... args)
{
    // The key alone decides which vertex is returned. When the key is already present, args are
    // ignored and the stored vertex comes back unchanged, so repeated calls for one element meet
    // at the same graph vertex.
    auto it = table.find(key);
    if (it == table.end()) {
        it = table.emplace(key, graph::Vertex<HSVertex>::create(args...)).first;
    }
    return it->second;
}

// Guards the arguments of the vertex methods: a null handle raises an exception instead of being
// looked up or becoming a table key.
template<class T>
void requireNonNull(const std::shared_ptr<T>& object, const char* what)
{
    if (!object) {
        throw utils::NullPointerException(std::string("Will not search the vertex of a Null Pointer (") + what + ")");
    }
}

// Used while printing, for elements already stored in the automaton rather than for a caller's
// argument; hence the different message.
template<class T>
void requireInAutomaton(const std::shared_ptr<T>& object, const char* what)
{
    if (!object) {
        throw utils::NullPointerException(std::string("Automaton contains null pointer as ") + what);
    }
}

} // namespace

// Branch

std::shared_ptr<HSBranch> HSBranch::create()
{
    return std::make_shared<HSBranch>();
}

std::ostream& operator<<(std::ostream& os, const HSBranch&)
{
    return os << "branch";
}

// Vertex

HSVertex::HSVertex(const HSModePtr& mode)
{
    // Each constructor sets the type together with the handles that belong to it and leaves the
    // others null. Readers must therefore check type() before they dereference a handle.
    Data& d = *data_.write();
    d.type = 0;
    d.mode = mode;
}

HSVertex::HSVertex(const HSBranchPtr& branch)
{
    Data& d = *data_.write();
    d.type = 1;
    d.branch = branch;
}

HSVertex::HSVertex(const HSInterfacePtr& interface, const HSInterfacePortPtr& port)
{
    // Both handles are needed: printing requires the interface to be set even though only the
    // port's name is written.
    Data& d = *data_.write();
    d.type = 2;
    d.interface = interface;
    d.interfacePort = port;
}

HSVertex::HSVertex(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& port)
{
    Data& d = *data_.write();
    d.type = 3;
    d.submodule = submodule;
    d.submodulePort = port;
}

HSVertex::~HSVertex() = default;

std::shared_ptr<HSVertex> HSVertex::clone() const
{
    return std::shared_ptr<HSVertex>(new HSVertex(*this));
}

// Prints the name by which jumps refer to the vertex. An interface port of the automaton itself
// has no name before the colons, as in "::p", while port p of submodule s gives "s::p". A null
// handle throws, and a type outside 0 to 3 prints nothing.
std::ostream& operator<<(std::ostream& os, const HSVertex& vertex)
{
    switch (vertex.type()) {
    case 0:
        requireInAutomaton(vertex.mode(), "mode");
        return os << vertex.mode()->name();
    case 1:
        requireInAutomaton(vertex.branch(), "branch");
        return os << *vertex.branch();
    case 2:
        requireInAutomaton(vertex.interface(), "interface");
        requireInAutomaton(vertex.interfacePort(), "interface port");
        return os << "::" << vertex.interfacePort()->name();
    case 3:
        requireInAutomaton(vertex.submodule(), "submodule");
        requireInAutomaton(vertex.submodulePort(), "submodule port");
        return os << vertex.submodule()->name() << "::" << vertex.submodulePort()->name();
    default:
        return os;
    }
}

// Edge label

HSEdgeLabel::HSEdgeLabel(const HSVertexPtr& from, const HSVertexPtr& to, const HSGuardPtr& guard)
    : graph::Edge<HSVertex, HSEdgeLabel>(from, to)
{
    // The constructor chosen fixes the edge's type. An edge made here keeps the default
    // probability of 1 and a null update; the guard may be null, which means that no IF part is
    // printed.
    Data& d = *data_.write();
    d.type = MODE2BRANCH;
    d.guard = guard;
}

HSEdgeLabel::HSEdgeLabel(const HSVertexPtr& from, const HSVertexPtr& to, const HSUpdatePtr& update,
                         const math::Decimal& probability)
    : graph::Edge<HSVertex, HSEdgeLabel>(from, to)
{
    // The guard stays null on this kind of edge, so a condition attached to a target has to be
    // carried by the edge into the branch, as addJump does.
    Data& d = *data_.write();
    d.type = BRANCH2MODE;
    d.update = update;
    d.probability = probability;
}

HSEdgeLabel::~HSEdgeLabel() = default;

std::shared_ptr<HSEdgeLabel> HSEdgeLabel::clone() const
{
    return std::shared_ptr<HSEdgeLabel>(new HSEdgeLabel(*this));
}

namespace {

// Relies on the stream operator for Type, which must not throw for an unknown value, because it
// runs while the text of an exception is being put together.
std::string unknownType(HSEdgeLabel::Type type)
{
    std::ostringstream word;
    word << "HSEdgeLabel: unknown edge type:" << type;
    return word.str();
}

} // namespace

// Adds the end point that the label's body lacks. The body ends in a space whenever it is not
// empty, so GOTO can follow directly: an edge to b with probability 1 and no update gives "GOTO
// b", and one with an update u gives "SET u GOTO b".
void HSEdgeLabel::declaration(std::ostream& os) const
{
    switch (type()) {
    case MODE2BRANCH:
        os << "FROM ";
        os << detail::deref(from());
        os << " " << *this;
        return;
    case BRANCH2MODE:
        os << *this << "GOTO ";
        os << detail::deref(to());
        return;
    default:
        throw ModelException(unknownType(type()));
    }
}

// Without this overload the unscoped enum would be printed as its integer value.
std::ostream& operator<<(std::ostream& os, const HSEdgeLabel::Type& type)
{
    switch (type) {
    case HSEdgeLabel::MODE2BRANCH:
        return os << "MODE2BRANCH";
    case HSEdgeLabel::BRANCH2MODE:
        return os << "BRANCH2MODE";
    default:
        return os << "(unnamed)";
    }
}

std::ostream& operator<<(std::ostream& os, const HSEdgeLabel& label)
{
    switch (label.type()) {
    case HSEdgeLabel::MODE2BRANCH:
        if (label.guard()) {
            os << "IF " << *label.guard() << " ";
        }
        return os;
    case HSEdgeLabel::BRANCH2MODE:
        // Probability 1 is the default and is left out, so a jump with a single certain target
        // prints no WITH PROB part.
        if (label.probability() != math::Decimal(1)) {
            os << "WITH PROB " << label.probability() << " ";
        }
        if (label.update()) {
            os << "SET " << *label.update() << " ";
        }
        return os;
    default:
        throw ModelException(unknownType(label.type()));
    }
}

// Automaton

// Copies of an automaton are the same automaton, so every change is made in
// the shared record (data_.shared()), never in a private copy.

// The multigraph is made here so that only this file instantiates it.
HSAutomaton::HSAutomaton()
{
    // The other methods use the graph handle without a null check, so it has to be set before any
    // of them can run.
    data_.shared()->graph = graph::MultiGraph<HSVertex, HSEdgeLabel>::create();
}

HSAutomatonPtr HSAutomaton::create()
{
    return std::make_shared<HSAutomaton>();
}

utils::Iteratable<const HSVariablePtr> HSAutomaton::variables() const
{
    return utils::Iteratable<const HSVariablePtr>(data_->variables);
}

bool HSAutomaton::hasVariables() const
{
    return !data_->variables.empty();
}

// The null check comes first because the variable's own name is read to form the table key.
bool HSAutomaton::addVariable(const HSVariablePtr& variable)
{
    if (!variable) {
        throw utils::NullPointerException("Will not add a null pointer as variable to the automaton");
    }
    return data_.shared()->variables.add(variable->name(), variable, false);
}

// An empty result from the table means an unknown name, and here it becomes an exception. mode()
// and submodule() hand the table's answer on instead, so their callers must check it.
const HSVariablePtr& HSAutomaton::variable(const std::string& name) const
{
    const HSVariablePtr& result = data_->variables.get(name);
    if (!result) {
        throw HSException("No such variable: " + name);
    }
    return result;
}

utils::Iteratable<const HSModePtr> HSAutomaton::modes() const
{
    return utils::Iteratable<const HSModePtr>(data_->modes);
}

bool HSAutomaton::hasModes() const
{
    return !data_->modes.empty();
}

// A mode is entered in two tables: by identity for its vertex and by name for mode(). addVertex
// also rejects null, so it must run before the name is read. The result comes from the name table
// only. A mode known only through addJump has a vertex and appears in modes(), but has no entry in
// the name table.
bool HSAutomaton::addMode(const HSModePtr& mode)
{
    addVertex(mode);
    return data_.shared()->modeNames.add(mode->name(), mode, false);
}

HSModePtr HSAutomaton::mode(const std::string& name) const
{
    return data_->modeNames.get(name);
}

utils::Iteratable<const HSBranchPtr> HSAutomaton::branches() const
{
    return utils::Iteratable<const HSBranchPtr>(data_->branches);
}

bool HSAutomaton::hasBranches() const
{
    return !data_->branches.empty();
}

// The result is true even if the branch was there before. The branch has no edges yet, and
// printing throws unless exactly one edge leads into it, so the caller has to supply that with
// addEdge.
bool HSAutomaton::addBranch(const HSBranchPtr& branch)
{
    addVertex(branch);
    return true;
}

utils::Iteratable<const HSSubmodulePtr> HSAutomaton::submodules() const
{
    return utils::Iteratable<const HSSubmodulePtr>(data_->submodules);
}

bool HSAutomaton::hasSubmodules() const
{
    return !data_->submodules.empty();
}

bool HSAutomaton::addSubmodule(const HSSubmodulePtr& submodule)
{
    if (!submodule) {
        throw HSException("Will not add an null pointer as submodule to the automaton");
    }
    return data_.shared()->submodules.add(submodule->name(), submodule, false);
}

const HSSubmodulePtr& HSAutomaton::submodule(const std::string& name) const
{
    return data_->submodules.get(name);
}

const HSInterfacePtr& HSAutomaton::interface() const
{
    return data_->interface;
}

bool HSAutomaton::hasInterface() const
{
    return data_->interface != nullptr;
}

// Replaces the previous interface; null removes it, and hasInterface() is then false. Port
// vertices made earlier stay in their table.
void HSAutomaton::setInterface(const HSInterfacePtr& interface)
{
    data_.shared()->interface = interface;
}

utils::Iteratable<const HSInterfacePortPtr> HSAutomaton::interfacePorts() const
{
    return utils::Iteratable<const HSInterfacePortPtr>(data_->interfacePorts);
}

utils::Iteratable<const HSSubmodulePortPtr> HSAutomaton::submodulePorts() const
{
    return utils::Iteratable<const HSSubmodulePortPtr>(data_->submodulePorts);
}

HSVertexPtr HSAutomaton::addVertex(const HSModePtr& mode)
{
    requireNonNull(mode, "mode");
    return vertexOf(data_.shared()->modes, mode, mode);
}

HSVertexPtr HSAutomaton::addVertex(const HSBranchPtr& branch)
{
    requireNonNull(branch, "branch");
    return vertexOf(data_.shared()->branches, branch, branch);
}

// The table is keyed by the port alone. If the port already has a vertex, that vertex keeps the
// interface it was made with, whatever is passed here.
HSVertexPtr HSAutomaton::addVertex(const HSInterfacePtr& interface, const HSInterfacePortPtr& port)
{
    requireNonNull(interface, "interface");
    requireNonNull(port, "interface port");
    return vertexOf(data_.shared()->interfacePorts, port, interface, port);
}

// Keyed by the port object, not by its name, so equally named ports of two submodules get separate
// vertices as long as they are separate objects.
HSVertexPtr HSAutomaton::addVertex(const HSSubmodulePtr& submodule, const HSSubmodulePortPtr& port)
{
    requireNonNull(submodule, "submodule");
    requireNonNull(port, "submodule port");
    return vertexOf(data_.shared()->submodulePorts, port, submodule, port);
}

// An unknown mode gives null, but a null mode throws; incoming() and outgoing() inherit this
// difference.
HSVertexPtr HSAutomaton::vertex(const HSModePtr& mode) const
{
    requireNonNull(mode, "mode");
    return detail::findOrNull(data_->modes, mode);
}

HSVertexPtr HSAutomaton::vertex(const HSBranchPtr& branch) const
{
    requireNonNull(branch, "branch");
    return detail::findOrNull(data_->branches, branch);
}

HSVertexPtr HSAutomaton::vertex(const HSInterfacePortPtr& port) const
{
    requireNonNull(port, "interface port");
    return detail::findOrNull(data_->interfacePorts, port);
}

HSVertexPtr HSAutomaton::vertex(const HSSubmodulePortPtr& port) const
{
    requireNonNull(port, "submodule port");
    return detail::findOrNull(data_->submodulePorts, port);
}

void HSAutomaton::addJump(const HSJumpPtr& jump)
{
    if (!jump) {
        throw utils::NullPointerException("Will not add a null pointer as jump to the automaton");
    }
    const HSJumpSourcePtr& source = jump->source();
    if (!source) {
        throw utils::NullPointerException("Will not add a jump without source to the automaton");
    }

    // A local handle: the cases below may point it at another guard without changing the jump's
    // source.
    HSGuardPtr guard = source->guard();
    HSVertexPtr sourceVertex;
    switch (source->type()) {
    case 0:
        sourceVertex = addVertex(source->mode());
        break;
    case 1:
        sourceVertex = addVertex(source->interface(), source->interfaceEntry());
        break;
    case 2:
        sourceVertex = addVertex(source->submodule(), source->submoduleExit());
        // addVertex has already thrown if the exit is null, so it can be dereferenced here. The
        // exit's guard becomes the guard of the jump; a guard on the source as well is refused,
        // while a source guard on an exit without one is kept.
        if (source->submoduleExit()->guard()) {
            if (guard) {
                throw HSException("A transition where the source is a submodule exit can not have a guard");
            }
            guard = source->submoduleExit()->guard();
        }
        break;
    default:
        throw utils::InternalError("unhandled case");
    }

    // A fresh branch object for each call keeps jumps apart, even when they share source and
    // targets.
    const HSVertexPtr branchVertex = addVertex(HSBranch::create());

    for (const HSJumpTargetPtr& target : jump->targets()) {
        HSVertexPtr targetVertex;
        switch (target->type()) {
        case 0:
            targetVertex = addVertex(target->mode());
            break;
        case 1:
            targetVertex = addVertex(target->interface(), target->interfaceExit());
            break;
        case 2: {
            // As with the exit above, this call must come before the entry is dereferenced, since
            // it rejects a null entry.
            targetVertex = addVertex(target->submodule(), target->submoduleEntry());
            const HSGuardPtr& entryGuard = target->submoduleEntry()->guard();
            if (entryGuard) {
                // Entry guards of all targets gather in the single guard of the jump. With source
                // guard a and three targets whose entries have guard b, no guard and guard c, it
                // goes from a to (a AND b), stays so, and ends as ((a AND b) AND c). Without a
                // source guard, the first entry guard is taken over as the same object.
                if (!guard) {
                    guard = entryGuard;
                } else {
                    // A new guard: the source's own guard object stays as it is.
                    guard = HSGuard::create(HSBinaryLogicOperation::create(
                        guard->expression(), math::BinaryLogicOperator::AND, entryGuard->expression()));
                }
            }
            break;
        }
        default:
            throw utils::InternalError("unhandled case");
        }
        data_->graph->addEdge(branchVertex, targetVertex, target->update(), target->probability());
    }

    // Must follow the loop, because only then is the guard complete. The edge is added even when
    // the guard is null or the jump has no targets, since each branch needs its one incoming edge.
    data_->graph->addEdge(sourceVertex, branchVertex, guard);
}

// Touches only the graph. The end points should be vertices obtained from addVertex, because
// modes(), branches() and printing read the tables and would not find others.
void HSAutomaton::addEdge(const HSEdgeLabelPtr& edge)
{
    data_->graph->addEdge(edge);
}

// An element without a vertex has no edges, so a null vertex yields a default range instead of
// reaching the graph.
HSAutomaton::EdgeRange HSAutomaton::incomingOf(const HSVertexPtr& vertex) const
{
    return vertex ? data_->graph->incoming(vertex) : EdgeRange();
}

HSAutomaton::EdgeRange HSAutomaton::outgoingOf(const HSVertexPtr& vertex) const
{
    return vertex ? data_->graph->outgoing(vertex) : EdgeRange();
}

HSAutomaton::EdgeRange HSAutomaton::incoming(const HSModePtr& mode) const
{
    return incomingOf(vertex(mode));
}

HSAutomaton::EdgeRange HSAutomaton::incoming(const HSBranchPtr& branch) const
{
    return incomingOf(vertex(branch));
}

HSAutomaton::EdgeRange HSAutomaton::incoming(const HSInterfacePortPtr& port) const
{
    return incomingOf(vertex(port));
}

HSAutomaton::EdgeRange HSAutomaton::incoming(const HSSubmodulePortPtr& port) const
{
    return incomingOf(vertex(port));
}

HSAutomaton::EdgeRange HSAutomaton::outgoing(const HSModePtr& mode) const
{
    return outgoingOf(vertex(mode));
}

HSAutomaton::EdgeRange HSAutomaton::outgoing(const HSBranchPtr& branch) const
{
    return outgoingOf(vertex(branch));
}

HSAutomaton::EdgeRange HSAutomaton::outgoing(const HSInterfacePortPtr& port) const
{
    return outgoingOf(vertex(port));
}

HSAutomaton::EdgeRange HSAutomaton::outgoing(const HSSubmodulePortPtr& port) const
{
    return outgoingOf(vertex(port));
}

// Writes straight to the stream, so when an exception is thrown part way, the sections before it
// have already been written.
std::ostream& operator<<(std::ostream& os, const HSAutomaton& automaton)
{
    // The DECL heading is written even when there are no variables, unlike the headings below,
    // which depend on their content.
    os << "DECL" << std::endl;
    for (const HSVariablePtr& variable : automaton.variables()) {
        os << "\t";
        variable->declaration(os);
        os << ";" << std::endl;
    }
    os << std::endl;

    if (automaton.hasInterface()) {
        automaton.interface()->declaration(os);
        os << std::endl << std::endl;
    }

    if (automaton.hasSubmodules()) {
        os << "SUBMODULES" << std::endl;
        for (const HSSubmodulePtr& submodule : automaton.submodules()) {
            requireInAutomaton(submodule, "submodule");
            submodule->declaration(os);
            os << std::endl;
        }
    }

    if (automaton.hasModes()) {
        os << "MODES" << std::endl;
        for (const HSModePtr& mode : automaton.modes()) {
            mode->declaration(os);
            os << std::endl;
        }
    }

    if (automaton.hasBranches()) {
        os << "JUMPS" << std::endl;
        for (const HSBranchPtr& branch : automaton.branches()) {
            const HSAutomaton::EdgeRange in = automaton.incoming(branch);
            // A branch stands for one jump and so must have exactly one source. Both 0 and 2
            // incoming edges are refused, before any line of that jump is written.
            const std::int64_t count = in.size();
            if (count != 1) {
                throw HSException("Automaton containts a branch vertex with " + std::to_string(count) +
                                  " source nodes");
            }
            // Runs once after the check above and writes the FROM line; the target lines follow
            // it. A jump from a with guard g to b and c, each with probability p below 1 and no
            // update, gives "FROM a IF g", then "WITH PROB p GOTO b" and "WITH PROB p GOTO c", in
            // the order of the outgoing range.
            for (const HSEdgeLabelPtr& edge : in) {
                os << "\t";
                edge->declaration(os);
                os << std::endl;
            }
            for (const HSEdgeLabelPtr& edge : automaton.outgoing(branch)) {
                os << "\t";
                edge->declaration(os);
                os << std::endl;
            }
            os << std::endl;
        }
    }
    return os;
}

} // namespace hsys
