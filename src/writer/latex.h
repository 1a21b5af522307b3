#ifndef KORVANTH_WRITER_LATEX_H
#define KORVANTH_WRITER_LATEX_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace writer {

class LaTeX;

// An open scope of a writer. Copies share the closing action, which runs once,
// when the last copy is gone.
class LaTeXScope {
public:
    class Epilog {
    public:
        virtual void operator()(LaTeX* latex) const = 0;
        virtual ~Epilog();
    };

    LaTeXScope(LaTeX* latex, std::shared_ptr<Epilog> epilog);
    LaTeXScope(const LaTeXScope& other);
    // Assigning over an open scope would drop its closing action unrun.
    LaTeXScope& operator=(const LaTeXScope&) = delete;
    ~LaTeXScope();

protected:
    LaTeX* latex_;
    std::shared_ptr<Epilog> epilog_;
};

// Scopes nest: only the outermost scope of a kind writes its opening and
// closing texts.
class LaTeXDocumentScope : public LaTeXScope {
public:
    class Epilog : public LaTeXScope::Epilog {
    public:
        void operator()(LaTeX* latex) const override;
    };
    explicit LaTeXDocumentScope(LaTeX* latex);
};

class LaTeXMathScope : public LaTeXScope {
public:
    class Epilog : public LaTeXScope::Epilog {
    public:
        void operator()(LaTeX* latex) const override;
    };
    explicit LaTeXMathScope(LaTeX* latex);
};

class LaTeXAlignScope : public LaTeXScope {
public:
    class Epilog : public LaTeXScope::Epilog {
    public:
        void operator()(LaTeX* latex) const override;
    };
    explicit LaTeXAlignScope(LaTeX* latex);
};

// Writes LaTeX source to a stream it does not own. Scopes must be closed
// before their writer is destroyed, innermost first.
class LaTeX {
public:
    // With document set, the preamble is written now and the document end
    // when the writer is destroyed.
    LaTeX(std::ostream& out, bool document);
    LaTeX(const LaTeX&) = delete;
    LaTeX& operator=(const LaTeX&) = delete;
    ~LaTeX();

    void prolog();
    void epilog();

    LaTeXScope documentScope();
    LaTeXScope mathScope();
    LaTeXScope alignScope();

    // Exponent form as a power of ten: 1e-07 becomes 1*10^{-07}.
    LaTeX& operator<<(double value);

    // Anything else is written as its own stream operator writes it.
    template<class V>
    LaTeX& operator<<(const V& value)
    {
        out_ << value;
        return *this;
    }

private:
    friend class LaTeXDocumentScope;
    friend class LaTeXMathScope;
    friend class LaTeXAlignScope;

    bool document_;
    std::ostream& out_;
    std::uint32_t mathDepth_;
    std::uint32_t alignDepth_;
    std::uint32_t documentDepth_;
};

// Writes name from position from on with every "_" opening a subscript group
// that closes at the end of the name: a_b_c becomes a_{b_{c}}.
std::stringstream& fixSubscripts(std::stringstream& out, const std::string& name,
                                 unsigned long from);

// A name in LaTeX subscript form.
class LatexMath {
public:
    explicit LatexMath(const std::string& name);

private:
    friend LaTeX& operator<<(LaTeX& latex, const LatexMath& math);

    std::stringstream stream_;
    std::string text_;
};

LaTeX& operator<<(LaTeX& latex, const LatexMath& math);

} // namespace writer

#endif
