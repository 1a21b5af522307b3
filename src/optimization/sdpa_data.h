#ifndef KORVANTH_OPTIMIZATION_SDPA_DATA_H
#define KORVANTH_OPTIMIZATION_SDPA_DATA_H

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "math/decimal.h"
#include "math/parameter.h"
#include "utils/position.h"
#include "utils/shared_data.h"

namespace writer {
class LaTeX;
}

namespace optimization {

// One scalar SDP variable: entry (row, column) of a parameter.
class VarInfo {
public:
    struct Data {
        Data(std::string name_, const math::Parameter& parameter_, unsigned row_, unsigned column_);

        std::string name;
        math::Parameter parameter;
        unsigned row;
        unsigned column;
    };

    // The default parameter at row 0, column 0.
    VarInfo();
    VarInfo(const math::Parameter& parameter, unsigned row, unsigned column);

    const std::string& name() const { return data_->name; }
    const math::Parameter& variable() const { return data_->parameter; }
    unsigned row() const { return data_->row; }
    unsigned column() const { return data_->column; }

    // name "_row" row "_col" column, e.g. P_row2_col1.
    static std::string varname(const math::Parameter& parameter, int row, int column);

    bool operator<(const VarInfo& other) const { return name() < other.name(); }

private:
    utils::SharedData<Data> data_;
};

// A semidefinite program in the layout of the SDPA sparse format: matrix 0
// is the constant matrix, matrices 1 to m the constraint matrices, the k-th
// belonging to the k-th variable; all share one block structure, blocks
// numbered from 1; entries are 1-based and only non-zero ones are kept.
// Copies share the data until one of them changes it.
class SDPAData {
public:
    typedef std::map<utils::Position, math::Decimal> BlockContent;
    typedef std::map<unsigned long, BlockContent> MatrixContent;
    typedef std::map<unsigned long, MatrixContent> Content;

    struct Data {
        Data() : matrices(0), blocks(0) {}

        std::vector<VarInfo> variables;
        unsigned long matrices;
        unsigned long blocks;
        std::map<unsigned long, unsigned long> blocksizes;
        std::map<unsigned long, double> weights;
        Content content;
        std::map<unsigned long, bool> diagonal;
    };

    SDPAData();
    SDPAData(unsigned matrices, unsigned blocks);
    // Empty data filled by the text reader.
    explicit SDPAData(const std::string& text);

    const std::vector<VarInfo>& variables() const { return data_->variables; }
    void addVariable(const VarInfo& variable);

    unsigned long no_of_matrices() const { return data_->matrices; }
    void no_of_matrices(unsigned long matrices);
    unsigned long no_of_blocks() const { return data_->blocks; }
    void no_of_blocks(unsigned long blocks);

    // 0 when unset; setting 0 removes the entry.
    unsigned long blocksize(unsigned long block) const;
    void blocksize(unsigned long block, unsigned long size);

    // 0 when unset; setting 0 removes the entry. A weight that is not finite
    // raises SDPADataException.
    double weight(unsigned long matrix) const;
    void weight(unsigned long matrix, double weight);
    const std::map<unsigned long, double>& weights() const { return data_->weights; }

    // Sets one entry of a block; indices outside 1 to the block's size raise
    // SDPADataException and store nothing. A zero value stores nothing.
    void addLine(unsigned matrix, unsigned block, unsigned row, unsigned column, const math::Decimal& value);

    const Content& content() const { return data_->content; }
    // Empty maps and the exact zero where nothing is stored.
    const MatrixContent& content(unsigned long matrix) const;
    const BlockContent& content(unsigned long matrix, unsigned long block) const;
    const math::Decimal& content(unsigned long matrix, unsigned long block, unsigned row, unsigned column) const;

    // True unless an off-diagonal non-zero entry was added to the block.
    bool isDiag(unsigned long block) const;

private:
    utils::SharedData<Data> data_;
};

// SDPA sparse text. The reader raises SDPADataException on text it cannot
// read completely and leaves the data unchanged then.
std::istream& operator>>(std::istream& is, SDPAData& data);
std::ostream& operator<<(std::ostream& os, const SDPAData& data);
writer::LaTeX& operator<<(writer::LaTeX& latex, const SDPAData& data);

} // namespace optimization

#endif
