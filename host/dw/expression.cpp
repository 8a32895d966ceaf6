#include "host/dw/expression.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "host/core/builtins_date.h"
#include "host/core/names.h"
#include "host/dw/cells.h"
#include "host/dw/definition.h"
#include "host/dw/expression_values.h"
#include "host/dw/syntax.h"

namespace host::dw {

std::optional<host::Value> RowContext::computeValue(std::string_view, long) const {
    return std::nullopt;
}
std::optional<EvalResult> RowContext::computeResult(std::string_view name, long row) const {
    auto v = computeValue(name, row);
    if (!v) return std::nullopt;
    EvalResult r;
    r.value = std::move(*v);
    return r;
}
host::String RowContext::describe(std::string_view) const {
    return "!";
}
host::String RowContext::lookupDisplay(int column, long row) const {
    return columnValue(column, row).toString();
}
const host::Value* RowContext::columnRef(int, long) const {
    return nullptr;
}
ParseResult RowContext::expression(const host::String& text) const {
    return Expression::cached(text);
}
std::optional<host::Value> RowContext::argumentValue(std::string_view) const {
    return std::nullopt;
}
std::optional<RowRange> RowContext::groupRows(int, long) const {
    return RowRange{1, rowCount()};
}

using host::Value;
using NodePtr = std::shared_ptr<const Expression::Node>;

enum class Op {
    Literal,
    Name,
    ColumnNumber,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Like,
    NotLike,
    In,
    NotIn,
    Call
};

enum class Scope { Default, All, Group, Page };

struct Expression::Node {
    Op op = Op::Literal;
    Value literal;
    std::string name;  // lower case: Name, Call
    int column = 0;    // ColumnNumber
    std::vector<NodePtr> kids;
    Scope scope = Scope::Default;  // aggregates
    int group = 0;                 // Scope::Group: the level, from 1
    bool distinct = false;
    int pos = 0;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();
};

// A chain of 20,000 operators is a tree 20,000 deep: it is taken apart in a
// loop, since letting each node release the next would run the stack out.
Expression::Node::~Node() {
    std::vector<NodePtr> pending = std::move(kids);
    while (!pending.empty()) {
        NodePtr n = std::move(pending.back());
        pending.pop_back();
        if (n.use_count() == 1) {  // the last owner: its kids go on the list before it goes
            auto& k = const_cast<Node&>(*n).kids;
            for (auto& kid : k) pending.push_back(std::move(kid));
            k.clear();
        }
    }
}

namespace {

using Node = Expression::Node;

// ---- lexer ------------------------------------------------------------------

enum class Tok { End, Number, String, Ident, ColNum, Op, LParen, RParen, Comma, Date, Time, DateTime };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // Ident lower case; Op the operator; String the decoded bytes; Number as written
    int pos = 0;
};

struct ParseFailure {
    std::string message;
    int pos;
};

class Lexer {
public:
    explicit Lexer(std::string_view t) : t_(t) {}

    std::vector<Token> run() {
        std::vector<Token> r;
        while (true) {
            while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
            Token tok;
            tok.pos = static_cast<int>(p_);
            if (p_ >= t_.size()) {
                r.push_back(tok);
                return r;
            }
            unsigned char c = static_cast<unsigned char>(t_[p_]);
            if (std::size_t n = temporalAt(p_, tok.kind)) {
                tok.text = std::string(t_.substr(p_, n));
                p_ += n;
            } else if (std::isdigit(c) ||
                       (c == '.' && p_ + 1 < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_ + 1])))) {
                std::size_t s = p_;
                while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
                if (p_ < t_.size() && t_[p_] == '.') {
                    ++p_;
                    while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
                }
                if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
                    std::size_t e = p_ + 1;
                    if (e < t_.size() && (t_[e] == '+' || t_[e] == '-')) ++e;
                    if (e < t_.size() && std::isdigit(static_cast<unsigned char>(t_[e]))) {
                        p_ = e;
                        while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
                    }
                }
                tok.kind = Tok::Number;
                tok.text = std::string(t_.substr(s, p_ - s));
            } else if (c == '\'' || c == '"') {
                std::size_t s = ++p_;
                while (true) {
                    if (p_ >= t_.size()) throw ParseFailure{"unterminated text", tok.pos};
                    unsigned char d = static_cast<unsigned char>(t_[p_]);
                    if (doubleByteAt(t_, p_)) {
                        p_ += 2;
                    } else if (d == '~') {
                        p_ += 2;
                    } else if (d == c) {
                        break;
                    } else {
                        ++p_;
                    }
                }
                tok.kind = Tok::String;
                tok.text = decodeTilde(t_.substr(s, p_ - s)).bytes();
                ++p_;
            } else if (c == '#' && p_ + 1 < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_ + 1]))) {
                std::size_t s = ++p_;
                while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
                tok.kind = Tok::ColNum;
                tok.text = std::string(t_.substr(s, p_ - s));
            } else if (std::isalpha(c) || c == '_' || host::isLeadByte(c)) {
                std::size_t s = p_;
                while (p_ < t_.size()) {
                    unsigned char d = static_cast<unsigned char>(t_[p_]);
                    if (doubleByteAt(t_, p_)) {
                        p_ += 2;
                    } else if (std::isalnum(d) || d == '_' || d == '$' || d == '#' || d == '%') {
                        ++p_;
                    } else {
                        break;
                    }
                }
                // A lead byte without its trail byte is half a character, no name.
                if (p_ == s) throw ParseFailure{"half a double-byte character", tok.pos};
                tok.kind = Tok::Ident;
                tok.text = host::lowerName(t_.substr(s, p_ - s));
            } else if (c == '(') {
                tok.kind = Tok::LParen;
                ++p_;
            } else if (c == ')') {
                tok.kind = Tok::RParen;
                ++p_;
            } else if (c == ',') {
                tok.kind = Tok::Comma;
                ++p_;
            } else {
                tok.kind = Tok::Op;
                std::string two(t_.substr(p_, 2));
                if (two == "<>" || two == "<=" || two == ">=" || two == "!=") {
                    tok.text = two == "!=" ? "<>" : two;
                    p_ += 2;
                } else if (std::string_view("+-*/^=<>").find(static_cast<char>(c)) != std::string_view::npos) {
                    tok.text = std::string(1, static_cast<char>(c));
                    ++p_;
                } else {
                    throw ParseFailure{std::string("unexpected \"") + static_cast<char>(c) + "\"", tok.pos};
                }
            }
            r.push_back(std::move(tok));
        }
    }

private:
    std::size_t digitsAt(std::size_t i) const {
        std::size_t n = 0;
        while (i + n < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i + n]))) ++n;
        return n;
    }
    bool endsHere(std::size_t i) const {
        return i >= t_.size() || !(std::isalnum(static_cast<unsigned char>(t_[i])) || t_[i] == '.' || t_[i] == '_');
    }
    // hh:mm, hh:mm:ss, hh:mm:ss.ffffff at i: its length, or 0.
    std::size_t timeAt(std::size_t i) const {
        std::size_t h = digitsAt(i);
        if (h < 1 || h > 2 || i + h >= t_.size() || t_[i + h] != ':') return 0;
        std::size_t j = i + h + 1;
        if (digitsAt(j) != 2) return 0;
        j += 2;
        if (j < t_.size() && t_[j] == ':' && digitsAt(j + 1) == 2) {
            j += 3;
            if (j < t_.size() && t_[j] == '.' && digitsAt(j + 1) >= 1) j += 1 + digitsAt(j + 1);
        }
        return endsHere(j) ? j - i : 0;
    }
    // Date literals yyyy-mm-dd, optionally followed by a blank and a time; time literals.
    std::size_t temporalAt(std::size_t i, Tok& kind) const {
        if (digitsAt(i) == 4 && i + 4 < t_.size() && t_[i + 4] == '-') {
            std::size_t j = i + 5, m = digitsAt(j);
            if (m >= 1 && m <= 2 && j + m < t_.size() && t_[j + m] == '-') {
                j += m + 1;
                std::size_t d = digitsAt(j);
                if (d >= 1 && d <= 2 && endsHere(j + d)) {
                    j += d;
                    if (j + 1 < t_.size() && t_[j] == ' ')
                        if (std::size_t t = timeAt(j + 1)) {
                            kind = Tok::DateTime;
                            return j + 1 + t - i;
                        }
                    kind = Tok::Date;
                    return j - i;
                }
            }
        }
        if (std::size_t t = timeAt(i)) {
            kind = Tok::Time;
            return t;
        }
        return 0;
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

// ---- parser -----------------------------------------------------------------

bool isAggregateName(const std::string& n) {
    return n == "sum" || n == "count" || n == "max" || n == "min" || n == "avg";
}

class Parser {
public:
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    NodePtr run() {
        NodePtr n = parseOr();
        if (cur().kind != Tok::End) fail("unexpected " + describe(cur()));
        return n;
    }

    bool aggregate = false;
    std::vector<std::string> names;

private:
    const Token& cur() const { return t_[i_]; }
    const Token& next() const { return t_[std::min(i_ + 1, t_.size() - 1)]; }
    void advance() {
        if (i_ + 1 < t_.size()) ++i_;
    }
    [[noreturn]] void fail(const std::string& m) const { throw ParseFailure{m, cur().pos}; }

    static std::string describe(const Token& t) {
        switch (t.kind) {
            case Tok::End:
                return "end of the expression";
            case Tok::RParen:
                return "\")\"";
            case Tok::LParen:
                return "\"(\"";
            case Tok::Comma:
                return "\",\"";
            default:
                return "\"" + t.text + "\"";
        }
    }

    bool isWord(const char* w) const { return cur().kind == Tok::Ident && cur().text == w; }
    bool isOp(const char* o) const { return cur().kind == Tok::Op && cur().text == o; }

    static std::shared_ptr<Node> make(Op op, int pos, std::vector<NodePtr> kids) {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->pos = pos;
        n->kids = std::move(kids);
        return n;
    }

    // Bounds the nesting of parentheses, calls and prefixes, so that no text runs the stack out.
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth) p.fail("the expression is nested too deeply");
        }
        ~Depth() { --p.depth_; }
    };
    static constexpr int kMaxDepth = 200;
    int depth_ = 0;

    NodePtr parseOr() {
        Depth guard(*this);
        NodePtr l = parseAnd();
        while (isWord("or")) {
            int pos = cur().pos;
            advance();
            l = make(Op::Or, pos, {l, parseAnd()});
        }
        return l;
    }

    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (isWord("and")) {
            int pos = cur().pos;
            advance();
            l = make(Op::And, pos, {l, parseNot()});
        }
        return l;
    }

    NodePtr parseNot() {
        if (isWord("not")) {
            Depth guard(*this);
            int pos = cur().pos;
            advance();
            return make(Op::Not, pos, {parseNot()});
        }
        return parseCompare();
    }

    NodePtr parseCompare() {
        NodePtr l = parseAdd();
        while (true) {
            int pos = cur().pos;
            if (cur().kind == Tok::Op && (cur().text == "=" || cur().text == "<>" || cur().text == "<" ||
                                          cur().text == ">" || cur().text == "<=" || cur().text == ">=")) {
                std::string o = cur().text;
                advance();
                Op op = o == "="    ? Op::Eq
                        : o == "<>" ? Op::Ne
                        : o == "<"  ? Op::Lt
                        : o == ">"  ? Op::Gt
                        : o == "<=" ? Op::Le
                                    : Op::Ge;
                l = make(op, pos, {l, parseAdd()});
            } else if (isWord("like")) {
                advance();
                l = make(Op::Like, pos, {l, parseAdd()});
            } else if (isWord("in")) {
                advance();
                l = parseInList(Op::In, pos, l);
            } else if (isWord("not") && next().kind == Tok::Ident && (next().text == "like" || next().text == "in")) {
                advance();
                bool like = cur().text == "like";
                advance();
                l = like ? make(Op::NotLike, pos, {l, parseAdd()}) : parseInList(Op::NotIn, pos, l);
            } else {
                return l;
            }
        }
    }

    NodePtr parseInList(Op op, int pos, NodePtr l) {
        if (cur().kind != Tok::LParen) fail("( expected after in");
        advance();
        std::vector<NodePtr> kids{std::move(l)};
        while (true) {
            kids.push_back(parseOr());
            if (cur().kind == Tok::Comma) {
                advance();
                continue;
            }
            if (cur().kind != Tok::RParen) fail(") expected");
            advance();
            break;
        }
        return make(op, pos, std::move(kids));
    }

    NodePtr parseAdd() {
        NodePtr l = parseMul();
        while (isOp("+") || isOp("-")) {
            Op op = cur().text == "+" ? Op::Add : Op::Sub;
            int pos = cur().pos;
            advance();
            l = make(op, pos, {l, parseMul()});
        }
        return l;
    }

    NodePtr parseMul() {
        NodePtr l = parsePow();
        while (isOp("*") || isOp("/")) {
            Op op = cur().text == "*" ? Op::Mul : Op::Div;
            int pos = cur().pos;
            advance();
            l = make(op, pos, {l, parsePow()});
        }
        return l;
    }

    NodePtr parsePow() {
        NodePtr l = parseUnary();
        while (isOp("^")) {
            int pos = cur().pos;
            advance();
            l = make(Op::Pow, pos, {l, parseUnary()});
        }
        return l;
    }

    NodePtr parseUnary() {
        if (isOp("-") || isOp("+")) {
            Depth guard(*this);
            bool neg = cur().text == "-";
            int pos = cur().pos;
            advance();
            NodePtr k = parseUnary();
            return neg ? make(Op::Neg, pos, {k}) : k;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary() {
        const Token t = cur();
        switch (t.kind) {
            case Tok::Number: {
                advance();
                auto n = make(Op::Literal, t.pos, {});
                n->literal = numberLiteral(t);
                return n;
            }
            case Tok::Date:
            case Tok::Time:
            case Tok::DateTime: {
                advance();
                auto n = make(Op::Literal, t.pos, {});
                host::String text = host::String::fromBytes(t.text);
                if (t.kind == Tok::Date) {
                    if (auto d = host::parseDate(text)) n->literal = Value(*d);
                } else if (t.kind == Tok::Time) {
                    if (auto tm = host::parseTime(text)) n->literal = Value(*tm);
                } else if (auto dt = host::parseDateTime(text)) {
                    n->literal = Value(*dt);
                }
                if (n->literal.isNull()) throw ParseFailure{"\"" + t.text + "\" is no valid date or time", t.pos};
                return n;
            }
            case Tok::String: {
                advance();
                auto n = make(Op::Literal, t.pos, {});
                n->literal = Value(host::String::fromBytes(t.text));
                return n;
            }
            case Tok::ColNum: {
                advance();
                auto n = make(Op::ColumnNumber, t.pos, {});
                n->column = smallNumber(t, kMaxColumn, "column number #" + t.text);
                return n;
            }
            case Tok::LParen: {
                advance();
                NodePtr n = parseOr();
                if (cur().kind != Tok::RParen) fail(") expected");
                advance();
                return n;
            }
            case Tok::Ident: {
                advance();
                if (cur().kind == Tok::LParen) return parseCall(t);
                if (t.text == "true" || t.text == "false") {
                    auto n = make(Op::Literal, t.pos, {});
                    n->literal = Value(t.text == "true");
                    return n;
                }
                if (t.text == "and" || t.text == "or" || t.text == "not" || t.text == "like" || t.text == "in")
                    throw ParseFailure{"unexpected \"" + t.text + "\"", t.pos};
                auto n = make(Op::Name, t.pos, {});
                n->name = t.text;
                if (seen_.insert(t.text).second) names.push_back(t.text);
                return n;
            }
            default:
                fail("unexpected " + describe(t));
        }
    }

    NodePtr parseCall(const Token& name) {
        advance();  // (
        auto n = std::make_shared<Node>();
        n->op = Op::Call;
        n->name = name.text;
        n->pos = name.pos;
        bool agg = isAggregateName(name.text);
        if (cur().kind != Tok::RParen) {
            while (true) {
                n->kids.push_back(parseOr());
                if (agg && isWord("for")) {
                    advance();
                    if (isWord("all")) {
                        n->scope = Scope::All;
                        advance();
                    } else if (isWord("group")) {
                        n->scope = Scope::Group;
                        n->group = 1;
                        advance();
                        if (cur().kind == Tok::Number) {
                            n->group = smallNumber(cur(), kMaxGroup, "group " + cur().text);
                            if (n->group < 1) fail("group numbers count from 1");
                            advance();
                        }
                    } else if (isWord("page")) {
                        n->scope = Scope::Page;
                        advance();
                    } else {
                        fail("all, group or page expected after for");
                    }
                    if (isWord("distinct")) {
                        n->distinct = true;
                        advance();
                    }
                }
                if (cur().kind == Tok::Comma) {
                    advance();
                    continue;
                }
                break;
            }
        }
        if (cur().kind != Tok::RParen) fail(") expected");
        advance();
        if (agg) aggregate = true;
        return n;
    }

    // Column numbers and group levels: whole numbers up to `max`.
    static constexpr int kMaxColumn = 32767;
    static constexpr int kMaxGroup = 999;
    static int smallNumber(const Token& t, int max, const std::string& what) {
        int v = 0;
        auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
        if (ec != std::errc() || end != t.text.data() + t.text.size() || v > max)
            throw ParseFailure{what + " is out of range (at most " + std::to_string(max) + ")", t.pos};
        return v;
    }

    static Value numberLiteral(const Token& t) {
        const std::string& text = t.text;
        bool exponent = text.find_first_of("eE") != std::string::npos;
        if (!exponent && text.find('.') == std::string::npos) {
            long long v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec == std::errc() && end == text.data() + text.size()) {
                if (v <= INT32_MAX) return Value(static_cast<int32_t>(v));
                return Value(static_cast<int64_t>(v));
            }
        }
        if (!exponent)
            if (auto d = host::Decimal::parse(text)) return Value(*d);
        errno = 0;
        double d = std::strtod(text.c_str(), nullptr);
        if (errno == ERANGE || !std::isfinite(d)) throw ParseFailure{"the number " + text + " is out of range", t.pos};
        return Value(d);
    }

    std::vector<Token> t_;
    std::size_t i_ = 0;
    std::set<std::string> seen_;  // the names listed so far
};

// ---- evaluation -------------------------------------------------------------

using EvalError = detail::ExprError;
using namespace detail;

Arith arithOf(Op op) {
    switch (op) {
        case Op::Add:
            return Arith::Add;
        case Op::Sub:
            return Arith::Sub;
        case Op::Mul:
            return Arith::Mul;
        case Op::Div:
            return Arith::Div;
        default:
            return Arith::Pow;
    }
}

Cmp cmpOf(Op op) {
    switch (op) {
        case Op::Eq:
            return Cmp::Eq;
        case Op::Ne:
            return Cmp::Ne;
        case Op::Lt:
            return Cmp::Lt;
        case Op::Gt:
            return Cmp::Gt;
        case Op::Le:
            return Cmp::Le;
        default:
            return Cmp::Ge;
    }
}

Value arithmetic(Op op, const Value& a, const Value& b) {
    return detail::arithmetic(arithOf(op), a, b);
}
Value compare(Op op, const Value& a, const Value& b) {
    return detail::compare(cmpOf(op), a, b);
}

bool isBinary(Op op) {
    switch (op) {
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Pow:
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
        case Op::And:
        case Op::Or:
        case Op::Like:
        case Op::NotLike:
        case Op::In:
        case Op::NotIn:
            return true;
        default:
            return false;
    }
}

// How deep evaluations may nest on one thread, counted over every expression
// running there (computed fields within computed fields, aggregates, …), so
// that no expression runs the stack out. The parser's bound on parentheses and
// calls keeps one expression well below it.
constexpr int kMaxEvalDepth = 2000;
thread_local int tEvalDepth = 0;

struct EvalDepth {
    EvalDepth() {
        if (++tEvalDepth > kMaxEvalDepth) {
            --tEvalDepth;
            throw detail::ExprError{"the expression is nested too deeply"};
        }
    }
    ~EvalDepth() { --tEvalDepth; }
    EvalDepth(const EvalDepth&) = delete;
    EvalDepth& operator=(const EvalDepth&) = delete;
};

class Evaluator {
public:
    Evaluator(const RowContext& ctx, long row) : ctx_(ctx), row_(row) {}

    Value eval(const Node& n) {
        EvalDepth depth;
        if (isBinary(n.op)) return chain(n);
        switch (n.op) {
            case Op::Literal:
                return n.literal;
            case Op::Name:
                return name(n);
            case Op::ColumnNumber:
                return column(n);
            case Op::Neg:
                return negate(eval(*n.kids[0]));
            case Op::Not:
                return detail::logicalNot(eval(*n.kids[0]));
            case Op::Call:
                return call(n);
            default:
                break;
        }
        return host::Null();
    }

    bool bitmap = false;

private:
    // A run of binary operators down the left side (1+1+…+1, a and b and …)
    // is as long as its text: it is walked in a loop, left to right, and only
    // the right-hand sides are evaluated by recursion.
    Value chain(const Node& top) {
        // Short chains (most conditions) are kept without an allocation.
        constexpr std::size_t kShort = 8;
        const Node* few[kShort];
        std::vector<const Node*> many;
        std::size_t count = 0;
        const Node* n = &top;
        while (isBinary(n->op)) {
            if (count < kShort) {
                few[count] = n;
            } else {
                if (many.empty()) many.assign(few, few + kShort);
                many.push_back(n);
            }
            ++count;
            n = n->kids[0].get();
        }
        const Node* const* spine = many.empty() ? few : many.data();
        Value first;
        Value acc = binary(*spine[count - 1], ref(*n, first));
        for (std::size_t i = count - 1; i-- > 0;) acc = binary(*spine[i], acc);
        return acc;
    }

    // A literal or a column in place, anything else evaluated into `tmp`.
    const Value& ref(const Node& n, Value& tmp) {
        if (n.op == Op::Literal) return n.literal;
        if (n.op == Op::ColumnNumber && n.column >= 1)
            if (const Value* v = ctx_.columnRef(n.column, row_)) return *v;
        if (n.op == Op::Name)
            if (int c = ctx_.columnIndex(n.name); c > 0)
                if (const Value* v = ctx_.columnRef(c, row_)) return *v;
        tmp = eval(n);
        return tmp;
    }

    Value column(const Node& n) {
        if (n.column < 1) throw EvalError{"no column #" + std::to_string(n.column)};
        return ctx_.columnValue(n.column, row_);
    }

    // Node `n` with the value of its left side already known.
    Value binary(const Node& n, const Value& a) {
        Value b;
        switch (n.op) {
            case Op::And:
            case Op::Or:
                return detail::logical(n.op == Op::And, a, ref(*n.kids[1], b));
            case Op::Add:
            case Op::Sub:
            case Op::Mul:
            case Op::Div:
            case Op::Pow:
                return arithmetic(n.op, a, ref(*n.kids[1], b));
            case Op::Like:
            case Op::NotLike: {
                const Value& r = ref(*n.kids[1], b);
                if (a.isNull() || r.isNull()) return Value::null(host::Type::Boolean);
                if (!isText(a) || !isText(r)) throw EvalError{"like needs texts"};
                bool m = likeMatch(a.toString().bytes(), r.toString().bytes());
                return Value(n.op == Op::Like ? m : !m);
            }
            case Op::In:
            case Op::NotIn: {
                if (a.isNull()) return Value::null(host::Type::Boolean);
                bool found = false, sawNull = false;
                for (std::size_t i = 1; i < n.kids.size() && !found; ++i) {
                    Value r = compare(Op::Eq, a, ref(*n.kids[i], b));
                    if (r.isNull())
                        sawNull = true;
                    else if (r.toBoolean())
                        found = true;
                }
                if (!found && sawNull) return Value::null(host::Type::Boolean);
                return Value(n.op == Op::In ? found : !found);
            }
            default:
                return compare(n.op, a, ref(*n.kids[1], b));
        }
    }

    // A column, else a computed field, else a retrieval argument.
    Value name(const Node& n) {
        int c = ctx_.columnIndex(n.name);
        if (c > 0) return ctx_.columnValue(c, row_);
        if (auto r = ctx_.computeResult(n.name, row_)) {
            if (!r->ok()) throw EvalError{r->error};
            return r->value;
        }
        if (auto a = ctx_.argumentValue(n.name)) return *a;
        throw EvalError{"unknown name \"" + n.name + "\""};
    }

    Value call(const Node& n);
    Value aggregate(const Node& n);
    Value aggregateOverRows(const Node& n, RowRange range);
    Value arg(const Node& n, std::size_t i) { return eval(*n.kids[i]); }
    void arity(const Node& n, std::size_t lo, std::size_t hi) {
        if (n.kids.size() < lo || n.kids.size() > hi)
            throw EvalError{n.name + "() takes " +
                            (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                            " argument" + (hi == 1 ? "" : "s")};
    }

    const RowContext& ctx_;
    long row_;
};

Value Evaluator::aggregate(const Node& n) {
    arity(n, 1, 1);
    if (n.scope == Scope::Page) throw EvalError{n.name + "() for page is not available"};
    RowRange range{1, ctx_.rowCount()};
    if (n.scope == Scope::Group) {
        auto g = ctx_.groupRows(n.group, row_);
        if (!g) throw EvalError{n.name + "(): group " + std::to_string(n.group) + " is not available"};
        range = *g;
    }
    // The cache holds results over all rows; a group's part of them is computed each time.
    bool allRows = range.first <= 1 && range.last >= ctx_.rowCount();
    AggregateCache* cache = allRows ? ctx_.aggregateCache() : nullptr;
    if (cache)
        if (const Value* v = cache->find(&n)) return *v;
    Value result = aggregateOverRows(n, range);
    if (cache) cache->store(&n, result);
    return result;
}

Value Evaluator::aggregateOverRows(const Node& n, RowRange range) {
    long count = 0;
    Value acc;
    bool any = false;
    std::vector<Value> seen;
    long rows = std::min(range.last, ctx_.rowCount());
    for (long r = std::max(range.first, 1L); r <= rows; ++r) {
        Evaluator e(ctx_, r);
        Value v = e.eval(*n.kids[0]);
        if (v.isNull()) continue;
        if (n.distinct) {
            bool dup = false;
            for (const auto& s : seen) {
                if (valuesEqual(s, v)) {
                    dup = true;
                    break;
                }
            }
            if (dup) continue;
            seen.push_back(v);
        }
        ++count;
        if (n.name == "count") continue;
        if (n.name == "sum" || n.name == "avg") {
            if (!isNumber(v)) throw EvalError{n.name + "() needs numbers"};
            acc = any ? arithmetic(Op::Add, acc, v) : v;
        } else {
            if (!any) {
                acc = v;
            } else {
                Value less = compare(Op::Lt, v, acc);
                bool takeIt = n.name == "min" ? less.toBoolean() : compare(Op::Gt, v, acc).toBoolean();
                if (takeIt) acc = v;
            }
        }
        any = true;
    }
    if (n.name == "count") return Value(static_cast<int32_t>(count));
    if (n.name == "sum") return any ? acc : Value(static_cast<int32_t>(0));
    if (n.name == "avg") {
        if (!any) return host::Null();
        return arithmetic(Op::Div, acc, Value(static_cast<int32_t>(count)));
    }
    return any ? acc : host::Null();
}

Value Evaluator::call(const Node& n) {
    const std::string& f = n.name;
    if (isAggregateName(f)) return aggregate(n);
    if (f == "if") {
        arity(n, 3, 3);
        Value c = arg(n, 0);
        if (!c.isNull() && c.type() != host::Type::Boolean) throw EvalError{"if() needs a condition"};
        bool yes = !c.isNull() && c.toBoolean();
        return arg(n, yes ? 1 : 2);
    }
    if (f == "currentrow") {
        arity(n, 0, 0);
        return Value(static_cast<int32_t>(ctx_.currentRow()));
    }
    if (f == "getrow") {
        arity(n, 0, 0);
        return Value(static_cast<int32_t>(row_));
    }
    if (f == "rowcount") {
        arity(n, 0, 0);
        return Value(static_cast<int32_t>(ctx_.rowCount()));
    }
    if (f == "page" || f == "pagecount") {
        arity(n, 0, 0);
        const PageProvider* p = ctx_.pages();
        long v = !p ? 1 : f == "page" ? p->pageOf(row_) : p->pageCount();
        return Value(static_cast<int32_t>(v));
    }
    if (f == "isnull") {
        arity(n, 1, 1);
        return Value(arg(n, 0).isNull());
    }
    if (f == "describe") {
        arity(n, 1, 1);
        Value v = arg(n, 0);
        if (v.isNull()) return Value::null(host::Type::String);
        return Value(ctx_.describe(v.toString().bytes()));
    }
    if (f == "lookupdisplay") {
        arity(n, 1, 1);
        const Node& k = *n.kids[0];
        int c = k.op == Op::ColumnNumber ? k.column : k.op == Op::Name ? ctx_.columnIndex(k.name) : 0;
        if (c <= 0) throw EvalError{"lookupdisplay() needs a column"};
        return Value(ctx_.lookupDisplay(c, row_));
    }
    if (f == "today") {
        arity(n, 0, 0);
        return Value(host::Clock::now().date);
    }
    if (f == "now") {
        arity(n, 0, 0);
        return Value(host::Clock::now().time);
    }
    std::vector<Value> args;
    args.reserve(n.kids.size());
    for (const auto& k : n.kids) args.push_back(eval(*k));
    if (f == "bitmap") {
        arity(n, 1, 1);
        bitmap = true;
        return args[0];
    }
    BuiltinResult r = callBuiltin(f, args);
    if (!r.known) throw EvalError{"unknown function \"" + f + "\""};
    if (!r.error.empty()) throw EvalError{f + "(): " + r.error};
    return r.value;
}

std::mutex gCacheMutex;
std::map<std::string, ParseResult>& cache() {
    static std::map<std::string, ParseResult> c;
    return c;
}

}  // namespace

Expression::Expression(host::String text, std::shared_ptr<const Node> root, bool hasAggregate,
                       std::vector<std::string> names)
    : text_(std::move(text)), root_(std::move(root)), hasAggregate_(hasAggregate), names_(std::move(names)) {}

ParseResult Expression::parse(const host::String& text) {
    ParseResult r;
    try {
        Parser p(Lexer(text.bytes()).run());
        NodePtr root = p.run();
        r.expression = std::make_shared<Expression>(text, root, p.aggregate, p.names);
    } catch (const ParseFailure& f) {
        r.position = f.pos;
        r.error = "column " + std::to_string(f.pos + 1) + ": " + f.message;
    } catch (const std::exception& e) {  // a number out of range, …
        r.error = std::string("the expression cannot be read: ") + e.what();
    }
    return r;
}

ParseResult Expression::cached(const host::String& text) {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto& c = cache();
    auto it = c.find(text.bytes());
    if (it != c.end()) return it->second;
    if (c.size() > 4096) c.clear();  // texts built at run time must not grow it without end
    ParseResult r = parse(text);
    c.emplace(text.bytes(), r);
    return r;
}

ExpressionPtr Expression::bound(const RowContext& ctx) const {
    // After the kids, each node: rebuilt when a kid was, or when it is a
    // column's name; otherwise shared. A loop, as chains may be very long.
    std::map<const Node*, NodePtr> rebuilt;
    std::vector<std::pair<const Node*, bool>> todo{{root_.get(), false}};
    while (!todo.empty()) {
        auto [n, kidsDone] = todo.back();
        if (!kidsDone) {
            todo.back().second = true;
            for (const auto& k : n->kids) todo.emplace_back(k.get(), false);
            continue;
        }
        todo.pop_back();
        int column = n->op == Op::Name ? ctx.columnIndex(n->name) : 0;
        bool changed = column > 0;
        for (const auto& k : n->kids) changed = changed || rebuilt.count(k.get());
        if (!changed) continue;
        auto copy = std::make_shared<Node>();
        copy->op = column > 0 ? Op::ColumnNumber : n->op;
        copy->literal = n->literal;
        copy->name = n->name;
        copy->column = column > 0 ? column : n->column;
        copy->scope = n->scope;
        copy->group = n->group;
        copy->distinct = n->distinct;
        copy->pos = n->pos;
        for (const auto& k : n->kids) {
            auto it = rebuilt.find(k.get());
            copy->kids.push_back(it != rebuilt.end() ? it->second : k);
        }
        rebuilt[n] = std::move(copy);
    }
    auto it = rebuilt.find(root_.get());
    if (it == rebuilt.end()) return std::make_shared<Expression>(text_, root_, hasAggregate_, names_);
    return std::make_shared<Expression>(text_, it->second, hasAggregate_, names_);
}

namespace {

using Cond = RowCondition;

template <class T>
int orderOf(const T& x, const T& y) {
    return x < y ? -1 : y < x ? 1 : 0;
}

bool holds(Cond::Rel r, int c) {
    switch (r) {
        case Cond::Rel::Eq:
            return c == 0;
        case Cond::Rel::Ne:
            return c != 0;
        case Cond::Rel::Lt:
            return c < 0;
        case Cond::Rel::Gt:
            return c > 0;
        case Cond::Rel::Le:
            return c <= 0;
        case Cond::Rel::Ge:
            return c >= 0;
    }
    return false;
}

Cond::Result ofBool(bool b) {
    return b ? Cond::Result::True : Cond::Result::False;
}

std::optional<Cond::Rel> relationOf(Op op) {
    switch (op) {
        case Op::Eq:
            return Cond::Rel::Eq;
        case Op::Ne:
            return Cond::Rel::Ne;
        case Op::Lt:
            return Cond::Rel::Lt;
        case Op::Gt:
            return Cond::Rel::Gt;
        case Op::Le:
            return Cond::Rel::Le;
        case Op::Ge:
            return Cond::Rel::Ge;
        default:
            return std::nullopt;
    }
}

// "5 < a" is "a > 5".
Cond::Rel mirrored(Cond::Rel r) {
    switch (r) {
        case Cond::Rel::Lt:
            return Cond::Rel::Gt;
        case Cond::Rel::Gt:
            return Cond::Rel::Lt;
        case Cond::Rel::Le:
            return Cond::Rel::Ge;
        case Cond::Rel::Ge:
            return Cond::Rel::Le;
        default:
            return r;
    }
}

// The literal of a comparison as each kind of value meets it; false for a
// literal of another kind (dates, booleans, nulls), which is left to the evaluator.
bool literalTerm(const Value& lit, Cond::Term& t) {
    if (lit.isNull()) return false;
    if (const int64_t* w = lit.wholeData()) {
        t.kind = Cond::Kind::Whole;
        t.whole = *w;
        t.real = lit.toDouble();
        t.decimal = lit.toDecimal();
    } else if (const double* f = lit.floatData()) {
        t.kind = Cond::Kind::Float;
        t.real = *f;
    } else if (const host::Decimal* d = lit.decimalData()) {
        t.kind = Cond::Kind::Decimal;
        t.real = d->toDouble();
        t.decimal = *d;
    } else if (const host::String* str = lit.stringData()) {
        t.kind = Cond::Kind::Text;
        t.text = str->bytes();
        return true;
    } else {
        return false;
    }
    if (t.kind != Cond::Kind::Float) {
        // units * 10^(s - scale) for each scale s a value may have, while it stays well in range.
        const __int128 limit = static_cast<__int128>(1) << 120;
        __int128 u = t.decimal.units();
        for (int s = t.decimal.scale(); s <= host::Decimal::kMaxScale; ++s) {
            if (u >= limit || u <= -limit) break;
            t.scaled[s] = u;
            t.hasScaled[s] = true;
            u *= 10;
        }
    }
    return true;
}

}  // namespace

Cond::RowCondition(std::vector<Term> terms, int root) : terms_(std::move(terms)), root_(root) {}

Cond::Result Cond::compare(const Term& t, const Value& v) const {
    if (v.isNull()) {
        // A null is null against a literal of its own kind; any other pairing is the evaluator's error.
        const host::Type ty = v.type();
        const bool same =
            ty == host::Type::Any ||
            (t.kind == Kind::Text ? ty == host::Type::String || ty == host::Type::Char : host::isNumericType(ty));
        return same ? Result::Null : Result::Unknown;
    }
    // Whole numbers as whole numbers, a floating side as doubles, otherwise decimals.
    switch (t.kind) {
        case Kind::Whole:
        case Kind::Decimal:
            if (const int64_t* w = v.wholeData())
                return ofBool(
                    holds(t.rel, t.kind == Kind::Whole ? orderOf(*w, t.whole) : orderOf(host::Decimal(*w), t.decimal)));
            if (const double* f = v.floatData()) return ofBool(holds(t.rel, orderOf(*f, t.real)));
            if (const host::Decimal* d = v.decimalData()) {
                const int s = d->scale();
                if (s >= 0 && s <= host::Decimal::kMaxScale && t.hasScaled[s])
                    return ofBool(holds(t.rel, orderOf(d->units(), t.scaled[s])));
                return ofBool(holds(t.rel, orderOf(*d, t.decimal)));
            }
            return Result::Unknown;
        case Kind::Float:
            if (const int64_t* w = v.wholeData()) return ofBool(holds(t.rel, orderOf(static_cast<double>(*w), t.real)));
            if (const double* f = v.floatData()) return ofBool(holds(t.rel, orderOf(*f, t.real)));
            if (const host::Decimal* d = v.decimalData()) return ofBool(holds(t.rel, orderOf(d->toDouble(), t.real)));
            return Result::Unknown;
        case Kind::Text:
            if (const host::String* str = v.stringData()) {
                // "=" is exact bytes; an order is the collation's.
                if (t.rel == Rel::Eq) return ofBool(str->bytes() == t.text);
                if (t.rel == Rel::Ne) return ofBool(str->bytes() != t.text);
                return ofBool(holds(t.rel, host::collate(*str, host::String::fromBytes(t.text))));
            }
            return Result::Unknown;
        default:
            return Result::Unknown;
    }
}

Cond::Result Cond::at(int i, const Value* values) const {
    const Term& t = terms_[static_cast<std::size_t>(i)];
    switch (t.kind) {
        case Kind::And:
        case Kind::Or: {
            // Both sides, as the evaluator takes both; three-valued.
            const Result a = at(t.left, values), b = at(t.right, values);
            if (a == Result::Unknown || b == Result::Unknown) return Result::Unknown;
            const Result decisive = t.kind == Kind::And ? Result::False : Result::True;
            if (a == decisive || b == decisive) return decisive;
            if (a == Result::Null || b == Result::Null) return Result::Null;
            return t.kind == Kind::And ? Result::True : Result::False;
        }
        case Kind::Not: {
            const Result a = at(t.left, values);
            return a == Result::True ? Result::False : a == Result::False ? Result::True : a;
        }
        default:
            return compare(t, values[t.column]);
    }
}

// What compare() gives for the value in a cell, read from its column's array.
Cond::Result Cond::compareCell(const Term& t, const CellColumn& c, uint32_t s) const {
    using K = CellColumn::Kind;
    if (c.kind == K::Values) return compare(t, c.values[s]);
    if (c.null[s]) {
        const bool same = t.kind == Kind::Text ? c.type == host::Type::String : host::isNumericType(c.type);
        return same ? Result::Null : Result::Unknown;
    }
    switch (c.kind) {
        case K::Whole: {
            const int64_t w = c.whole[s];
            switch (t.kind) {
                case Kind::Whole:
                    return ofBool(holds(t.rel, orderOf(w, t.whole)));
                case Kind::Decimal:
                    return ofBool(holds(t.rel, orderOf(host::Decimal(w), t.decimal)));
                case Kind::Float:
                    return ofBool(holds(t.rel, orderOf(static_cast<double>(w), t.real)));
                default:
                    return Result::Unknown;
            }
        }
        case K::Real:
            if (t.kind == Kind::Text) return Result::Unknown;
            return ofBool(holds(t.rel, orderOf(c.real[s], t.real)));
        case K::Decimal: {
            const int sc = c.scale[s];
            switch (t.kind) {
                case Kind::Whole:
                case Kind::Decimal:
                    if (sc >= 0 && sc <= host::Decimal::kMaxScale && t.hasScaled[sc])
                        return ofBool(holds(t.rel, orderOf(static_cast<__int128>(c.whole[s]), t.scaled[sc])));
                    return ofBool(holds(t.rel, orderOf(host::Decimal::fromUnits(c.whole[s], sc), t.decimal)));
                case Kind::Float:
                    return ofBool(holds(t.rel, orderOf(host::Decimal::fromUnits(c.whole[s], sc).toDouble(), t.real)));
                default:
                    return Result::Unknown;
            }
        }
        case K::Text: {
            if (t.kind != Kind::Text) return Result::Unknown;
            const std::string_view v = c.text(s);
            if (t.rel == Rel::Eq) return ofBool(v == t.text);
            if (t.rel == Rel::Ne) return ofBool(v != t.text);
            return ofBool(
                holds(t.rel, host::collate(host::String::fromBytes(std::string(v)), host::String::fromBytes(t.text))));
        }
        default:
            // Dates and times meet none of the literals a condition takes.
            return Result::Unknown;
    }
}

void Cond::compareColumn(const Term& t, const CellColumn& c, const uint32_t* slots, std::size_t n, Result* out) const {
    using K = CellColumn::Kind;
    const Result nullResult = (t.kind == Kind::Text ? c.type == host::Type::String : host::isNumericType(c.type))
                                  ? Result::Null
                                  : Result::Unknown;
    // The common pairs in a loop of their own; every other through compareCell().
    if (c.kind == K::Whole && t.kind == Kind::Whole) {
        const int64_t lit = t.whole;
        withRel(t.rel, [&](auto holdsRel) {
            for (std::size_t i = 0; i < n; ++i) {
                const uint32_t s = slots[i];
                const Result r = ofBool(holdsRel(c.whole[s], lit));
                out[i] = c.null[s] ? nullResult : r;
            }
        });
        return;
    }
    if (c.kind == K::Real && t.kind != Kind::Text) {
        const double lit = t.real;
        withRel(t.rel, [&](auto holdsRel) {
            for (std::size_t i = 0; i < n; ++i) {
                const uint32_t s = slots[i];
                out[i] = c.null[s] ? nullResult : ofBool(holdsRel(orderOf(c.real[s], lit), 0));
            }
        });
        return;
    }
    if (c.kind == K::Decimal && (t.kind == Kind::Whole || t.kind == Kind::Decimal)) {
        withRel(t.rel, [&](auto holdsRel) {
            for (std::size_t i = 0; i < n; ++i) {
                const uint32_t s = slots[i];
                const int sc = c.scale[s];
                if (c.null[s])
                    out[i] = nullResult;
                else if (sc >= 0 && sc <= host::Decimal::kMaxScale && t.hasScaled[sc])
                    out[i] = ofBool(holdsRel(static_cast<__int128>(c.whole[s]), t.scaled[sc]));
                else
                    out[i] = compareCell(t, c, s);
            }
        });
        return;
    }
    if (c.kind == K::Text && t.kind == Kind::Text && (t.rel == Rel::Eq || t.rel == Rel::Ne)) {
        const Result same = t.rel == Rel::Eq ? Result::True : Result::False;
        const Result other = t.rel == Rel::Eq ? Result::False : Result::True;
        const char* lit = t.text.data();
        const std::size_t len = t.text.size();
        const char* bytes = c.bytes.data();
        // Literals are short: their bytes compared in place, without a call.
        auto equal = [&](uint32_t s) {
            if (c.length[s] != len) return false;
            const char* v = bytes + c.offset[s];
            if (len > 16) return std::memcmp(v, lit, len) == 0;
            for (std::size_t j = 0; j < len; ++j)
                if (v[j] != lit[j]) return false;
            return true;
        };
        for (std::size_t i = 0; i < n; ++i) {
            const uint32_t s = slots[i];
            const Result r = equal(s) ? same : other;
            out[i] = c.null[s] ? nullResult : r;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = compareCell(t, c, slots[i]);
}

void Cond::testAll(const Cells& cells, const uint32_t* slots, std::size_t n, Result* out) const {
    // Terms come after their parts: each is worked out for every row in
    // turn, the whole condition straight into `out`.
    std::vector<std::unique_ptr<Result[]>> results(terms_.size());
    for (std::size_t k = 0; k < terms_.size(); ++k) {
        const Term& t = terms_[k];
        if (static_cast<int>(k) != root_) results[k].reset(new Result[n]);
        Result* r = static_cast<int>(k) == root_ ? out : results[k].get();
        switch (t.kind) {
            case Kind::And:
            case Kind::Or: {
                const Result* a = results[static_cast<std::size_t>(t.left)].get();
                const Result* b = results[static_cast<std::size_t>(t.right)].get();
                const Result decisive = t.kind == Kind::And ? Result::False : Result::True;
                const Result otherwise = t.kind == Kind::And ? Result::True : Result::False;
                // The three-valued table of the operator, looked up by both sides.
                Result table[16];
                for (int x = 0; x < 4; ++x)
                    for (int y = 0; y < 4; ++y) {
                        const auto rx = static_cast<Result>(x), ry = static_cast<Result>(y);
                        table[x * 4 + y] = rx == Result::Unknown || ry == Result::Unknown ? Result::Unknown
                                           : rx == decisive || ry == decisive             ? decisive
                                           : rx == Result::Null || ry == Result::Null     ? Result::Null
                                                                                          : otherwise;
                    }
                for (std::size_t i = 0; i < n; ++i)
                    r[i] = table[(static_cast<unsigned>(a[i]) & 3) * 4 + (static_cast<unsigned>(b[i]) & 3)];
                break;
            }
            case Kind::Not: {
                const Result* a = results[static_cast<std::size_t>(t.left)].get();
                for (std::size_t i = 0; i < n; ++i)
                    r[i] = a[i] == Result::True ? Result::False : a[i] == Result::False ? Result::True : a[i];
                break;
            }
            default:
                if (t.column >= cells.columnCount()) {
                    std::fill(r, r + n, Result::Unknown);
                    break;
                }
                compareColumn(t, cells.column(t.column), slots, n, r);
                break;
        }
    }
}

std::unique_ptr<const RowCondition> Expression::rowCondition(int columns) const {
    if (hasAggregate_) return nullptr;
    std::vector<Cond::Term> terms;
    // Terms after their parts; a tree of many terms or of another form gives none.
    constexpr int kMaxTerms = 64;
    int visited = 0;
    bool ok = true;
    std::function<int(const Node&)> add = [&](const Node& n) -> int {
        if (!ok || ++visited > kMaxTerms) {
            ok = false;
            return 0;
        }
        Cond::Term t;
        if ((n.op == Op::And || n.op == Op::Or) && n.kids.size() == 2) {
            t.kind = n.op == Op::And ? Cond::Kind::And : Cond::Kind::Or;
            t.left = add(*n.kids[0]);
            t.right = add(*n.kids[1]);
        } else if (n.op == Op::Not && n.kids.size() == 1) {
            t.kind = Cond::Kind::Not;
            t.left = add(*n.kids[0]);
        } else if (auto rel = relationOf(n.op); rel && n.kids.size() == 2) {
            const Node* col = n.kids[0].get();
            const Node* lit = n.kids[1].get();
            if (col->op == Op::Literal) {
                std::swap(col, lit);
                *rel = mirrored(*rel);
            }
            if (col->op != Op::ColumnNumber || lit->op != Op::Literal || col->column < 1 || col->column > columns ||
                !literalTerm(lit->literal, t)) {
                ok = false;
                return 0;
            }
            t.rel = *rel;
            t.column = static_cast<std::size_t>(col->column - 1);
        } else {
            ok = false;
            return 0;
        }
        terms.push_back(std::move(t));
        return static_cast<int>(terms.size() - 1);
    };
    // Only a condition: its top is a comparison or a logical operator.
    int root = add(*root_);
    if (!ok) return nullptr;
    return std::make_unique<RowCondition>(std::move(terms), root);
}

EvalResult Expression::evaluate(const RowContext& ctx, long row) const {
    EvalResult r;
    try {
        Evaluator e(ctx, row);
        r.value = e.eval(*root_);
        r.bitmap = e.bitmap;
    } catch (const EvalError& err) {
        r.value = host::Null();
        r.error = err.message;
    } catch (const std::exception& e) {  // from the context or the runtime: reported, never passed on
        r.value = host::Null();
        r.error = e.what();
    }
    return r;
}

bool Expression::isTrue(const RowContext& ctx, long row, std::string* error) const {
    EvalResult r = evaluate(ctx, row);
    if (!r.ok()) {
        if (error) *error = r.error;
        return false;
    }
    if (!r.value.isNull() && r.value.type() != host::Type::Boolean) {
        if (error) *error = "the expression is not a condition";
        return false;
    }
    return !r.value.isNull() && r.value.toBoolean();
}

const Value* AggregateCache::find(const void* key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void AggregateCache::store(const void* key, Value v) {
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = std::move(v);
            return;
        }
    }
    entries_.emplace_back(key, std::move(v));
}

namespace {
// Computed fields being evaluated on this thread, innermost last.
thread_local std::vector<std::pair<const DwObject*, long>> tComputeStack;
// Computed fields that name computed fields, that name …: each level costs
// more stack than a plain operator, so they have a bound of their own.
constexpr std::size_t kMaxComputeDepth = 200;
}  // namespace

std::optional<EvalResult> evaluateCompute(const Definition& d, const RowContext& ctx, std::string_view name, long row) {
    const DwObject* o = d.object(name);
    if (!o || o->kind != ObjectKind::Compute) return std::nullopt;
    EvalResult r;
    for (const auto& [obj, rw] : tComputeStack) {
        if (obj == o && rw == row) {
            r.error = "computed field \"" + std::string(name) + "\" refers to itself";
            return r;
        }
    }
    if (tComputeStack.size() >= kMaxComputeDepth) {
        r.error = "computed field \"" + std::string(name) + "\": computed fields are nested too deeply";
        return r;
    }
    ParseResult p = ctx.expression(o->expression());
    if (!p.ok()) {
        r.error = "computed field \"" + std::string(name) + "\": " + p.error;
        return r;
    }
    struct Entered {
        Entered(const DwObject* o, long row) { tComputeStack.emplace_back(o, row); }
        ~Entered() { tComputeStack.pop_back(); }
    } entered(o, row);
    r = p.expression->evaluate(ctx, row);
    return r;
}

host::String evaluateProperty(const host::String& raw, const RowContext& ctx, long row) {
    const std::string& b = raw.bytes();
    std::size_t tab = std::string::npos;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (doubleByteAt(b, i)) {
            ++i;
        } else if (b[i] == '\t') {
            tab = i;
            break;
        }
    }
    if (tab == std::string::npos) return raw;
    host::String dflt = host::String::fromBytes(b.substr(0, tab));
    ParseResult p = ctx.expression(host::String::fromBytes(b.substr(tab + 1)));
    if (!p.ok()) return dflt;
    EvalResult r = p.expression->evaluate(ctx, row);
    if (!r.ok() || r.value.isNull()) return dflt;
    return r.value.toString();
}

}  // namespace host::dw
