// The query predicate parser and its translation to SQL. The SQL text is made
// only of fixed fragments; attribute names and values go in as parameters.
#include "private/QueryPredicate.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace storage_detail {

namespace {

// Deep enough for any predicate a program builds, shallow enough that a
// hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 200;
// Terms in one predicate: keeps the statement within SQLite's limits on
// expression depth and joins.
constexpr int kMaxTerms = 256;
constexpr size_t kMaxJoinedTerms = 8;

class Parser {
public:
  explicit Parser(const std::string& text) : fText(text), fPos(0) {}

  status_t Parse(std::unique_ptr<PredicateNode>* root) {
    std::unique_ptr<PredicateNode> node = ParseOr(0);
    if (!node) return B_BAD_VALUE;
    SkipSpace();
    if (fPos != fText.size()) return B_BAD_VALUE;
    *root = std::move(node);
    return B_OK;
  }

private:
  void SkipSpace() {
    while (fPos < fText.size() && isspace(static_cast<unsigned char>(fText[fPos]))) fPos++;
  }

  bool Match(const char* token) {
    SkipSpace();
    size_t length = strlen(token);
    if (fText.compare(fPos, length, token) != 0) return false;
    fPos += length;
    return true;
  }

  static std::unique_ptr<PredicateNode> Join(PredicateNode::Kind kind,
                                             std::unique_ptr<PredicateNode> left,
                                             std::unique_ptr<PredicateNode> right) {
    auto node = std::make_unique<PredicateNode>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  std::unique_ptr<PredicateNode> ParseOr(int depth) {
    if (depth > kMaxDepth) return nullptr;
    std::unique_ptr<PredicateNode> left = ParseAnd(depth + 1);
    while (left && Match("||")) {
      std::unique_ptr<PredicateNode> right = ParseAnd(depth + 1);
      if (!right) return nullptr;
      left = Join(PredicateNode::Kind::Or, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<PredicateNode> ParseAnd(int depth) {
    std::unique_ptr<PredicateNode> left = ParseUnary(depth + 1);
    while (left && Match("&&")) {
      std::unique_ptr<PredicateNode> right = ParseUnary(depth + 1);
      if (!right) return nullptr;
      left = Join(PredicateNode::Kind::And, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<PredicateNode> ParseUnary(int depth) {
    if (depth > kMaxDepth) return nullptr;
    SkipSpace();
    if (fPos < fText.size() && fText[fPos] == '!' && fText.compare(fPos, 2, "!=") != 0) {
      fPos++;
      std::unique_ptr<PredicateNode> inner = ParseUnary(depth + 1);
      if (!inner) return nullptr;
      return Join(PredicateNode::Kind::Not, std::move(inner), nullptr);
    }
    if (Match("(")) {
      std::unique_ptr<PredicateNode> inner = ParseOr(depth + 1);
      if (!inner || !Match(")")) return nullptr;
      return inner;
    }
    return ParseTerm();
  }

  static bool EndsWord(char c) {
    return isspace(static_cast<unsigned char>(c)) || strchr("=!<>()&|", c) != nullptr;
  }

  std::unique_ptr<PredicateNode> ParseTerm() {
    if (++fTerms > kMaxTerms) return nullptr;
    auto term = std::make_unique<PredicateNode>();
    SkipSpace();
    size_t start = fPos;
    while (fPos < fText.size() && !EndsWord(fText[fPos])) fPos++;
    term->attribute = fText.substr(start, fPos - start);
    if (term->attribute.empty()) return nullptr;

    using Op = PredicateNode::Op;
    if (Match("==")) term->op = Op::Equal;
    else if (Match("!=")) term->op = Op::NotEqual;
    else if (Match("<=")) term->op = Op::LessOrEqual;
    else if (Match(">=")) term->op = Op::GreaterOrEqual;
    else if (Match("<")) term->op = Op::Less;
    else if (Match(">")) term->op = Op::Greater;
    else if (Match("=")) term->op = Op::Equal;
    else return nullptr;

    SkipSpace();
    if (fPos >= fText.size()) return nullptr;
    char quote = fText[fPos];
    if (quote == '"' || quote == '\'') {
      fPos++;
      for (;;) {
        if (fPos >= fText.size()) return nullptr;  // no closing quote
        char c = fText[fPos++];
        if (c == quote) break;
        bool plain = false;
        if (c == '\\') {
          if (fPos >= fText.size()) return nullptr;
          c = fText[fPos++];
          plain = true;
        }
        term->value.push_back(c);
        term->plain.push_back(plain);
      }
    } else {
      while (fPos < fText.size() && !isspace(static_cast<unsigned char>(fText[fPos])) &&
             strchr("()&|", fText[fPos]) == nullptr) {
        char c = fText[fPos++];
        bool plain = false;
        if (c == '\\') {
          if (fPos >= fText.size()) return nullptr;
          c = fText[fPos++];
          plain = true;
        }
        term->value.push_back(c);
        term->plain.push_back(plain);
      }
      if (term->value.empty()) return nullptr;
    }
    return term;
  }

  const std::string& fText;
  size_t fPos;
  int fTerms = 0;
};

// A value made ready for SQL: its text, its number when it reads as one, and
// for == and != the pattern as SQLite's GLOB reads it.
struct Literal {
  std::string text;
  bool isInteger = false;
  bool isReal = false;
  int64 integer = 0;
  double real = 0;
  bool isPattern = false;
  std::string glob;
  std::string prefix;  // the plain characters before the first wildcard
};

Literal MakeLiteral(const PredicateNode& term) {
  Literal literal;
  literal.text = term.value;
  const std::string& text = term.value;
  if (!text.empty() && !isspace(static_cast<unsigned char>(text[0])) &&
      text.find('\0') == std::string::npos) {
    errno = 0;
    char* end = nullptr;
    long long integer = strtoll(text.c_str(), &end, 10);
    if (errno == 0 && end == text.c_str() + text.size()) {
      literal.isInteger = true;
      literal.integer = integer;
    } else {
      errno = 0;
      double real = strtod(text.c_str(), &end);
      if (errno == 0 && end == text.c_str() + text.size() && std::isfinite(real)) {
        literal.isReal = true;
        literal.real = real;
      }
    }
  }

  bool inPrefix = true;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    bool special = !term.plain[i];
    if (special && (c == '*' || c == '?')) {
      literal.glob.push_back(c);
      literal.isPattern = true;
      inPrefix = false;
      continue;
    }
    if (special && c == '[') {
      // A set runs to the next ']' (one right after '[' or "[^" belongs to it).
      size_t j = i + 1;
      if (j < text.size() && text[j] == '^') j++;
      if (j < text.size() && text[j] == ']') j++;
      size_t close = text.find(']', j);
      if (close != std::string::npos) {
        literal.glob.append(text, i, close - i + 1);
        literal.isPattern = true;
        inPrefix = false;
        i = close;
        continue;
      }
    }
    if (c == '*' || c == '?' || c == '[') {
      literal.glob += '[';
      literal.glob += c;
      literal.glob += ']';
    } else {
      literal.glob.push_back(c);
    }
    if (inPrefix) literal.prefix.push_back(c);
  }
  return literal;
}

// The smallest text above every text that begins with `prefix`, or empty when
// there is none (a prefix of 0xff bytes).
std::string PrefixEnd(std::string prefix) {
  while (!prefix.empty()) {
    unsigned char last = static_cast<unsigned char>(prefix.back());
    if (last != 0xff) {
      prefix.back() = static_cast<char>(last + 1);
      return prefix;
    }
    prefix.pop_back();
  }
  return prefix;
}

QueryParameter Text(const std::string& text) {
  QueryParameter parameter;
  parameter.kind = QueryParameter::Kind::Text;
  parameter.text = text;
  return parameter;
}

QueryParameter Name(const std::string& name) {
  QueryParameter parameter;
  parameter.kind = QueryParameter::Kind::Blob;
  parameter.text = name;
  return parameter;
}

QueryParameter Number(const Literal& literal) {
  QueryParameter parameter;
  if (literal.isInteger) {
    parameter.kind = QueryParameter::Kind::Integer;
    parameter.integer = literal.integer;
  } else {
    parameter.kind = QueryParameter::Kind::Real;
    parameter.real = literal.real;
  }
  return parameter;
}

// The same pattern for SQLite's LIKE, when there is one: LIKE folds ASCII
// letters itself and reads the value once, where GLOB tries both cases of a
// letter through a set. The two share their matching otherwise (`%` and `_`
// are GLOB's `*` and `?`, a character at a time). A pattern with a letter of
// one case only, or any other set, has none. The escape character is '\'.
bool GlobAsLike(const std::string& glob, std::string* like) {
  auto letter = [](char c) { return isascii(static_cast<unsigned char>(c)) && isalpha(c); };
  auto literal = [&](char c) {
    if (c == '%' || c == '_' || c == '\\') like->push_back('\\');
    like->push_back(c);
  };
  like->clear();
  for (size_t i = 0; i < glob.size(); i++) {
    char c = glob[i];
    if (c == '*') {
      like->push_back('%');
    } else if (c == '?') {
      like->push_back('_');
    } else if (c == '[') {
      // "[c]" is the plain character c; "[xX]" is the letter x in either case.
      if (i + 2 < glob.size() && glob[i + 2] == ']' && glob[i + 1] != '^' &&
          isascii(static_cast<unsigned char>(glob[i + 1])) && !letter(glob[i + 1])) {
        literal(glob[i + 1]);
        i += 2;
      } else if (i + 3 < glob.size() && glob[i + 3] == ']' && letter(glob[i + 1]) &&
                 letter(glob[i + 2]) && glob[i + 1] != glob[i + 2] &&
                 tolower(glob[i + 1]) == tolower(glob[i + 2])) {
        like->push_back(static_cast<char>(tolower(glob[i + 1])));
        i += 3;
      } else {
        return false;
      }
    } else if (letter(c)) {
      return false;
    } else {
      literal(c);
    }
  }
  return true;
}

// Texts a case-free pattern may stand for one by one: beyond this many the
// pattern is matched against every value of the attribute instead.
constexpr size_t kMaxCaseVariants = 64;

// The texts a pattern without wildcards matches, when it is made only of
// plain characters and sets of one letter in both cases ("[nN][eE][wW]", the
// form of a case-free search for a word): each text is then one probe of the
// value index where the pattern would be tried on every value of the
// attribute. False for any other pattern, or one of more than
// kMaxCaseVariants texts.
bool CaseVariants(const std::string& glob, std::vector<std::string>* variants) {
  auto letter = [](char c) { return isascii(static_cast<unsigned char>(c)) && isalpha(c); };
  variants->assign(1, std::string());
  for (size_t i = 0; i < glob.size(); i++) {
    char c = glob[i];
    if (c == '*' || c == '?') return false;
    std::string choices(1, c);
    if (c == '[') {
      // "[c]" is the plain character c; "[xX]" is the letter x in either case.
      if (i + 2 < glob.size() && glob[i + 2] == ']' && glob[i + 1] != '^') {
        choices.assign(1, glob[i + 1]);
        i += 2;
      } else if (i + 3 < glob.size() && glob[i + 3] == ']' && letter(glob[i + 1]) &&
                 letter(glob[i + 2]) && glob[i + 1] != glob[i + 2] &&
                 tolower(glob[i + 1]) == tolower(glob[i + 2])) {
        choices.assign(glob, i + 1, 2);
        i += 3;
      } else {
        return false;
      }
    }
    if (choices.size() > 1) {
      if (variants->size() * choices.size() > kMaxCaseVariants) return false;
      std::vector<std::string> longer;
      longer.reserve(variants->size() * choices.size());
      for (const std::string& variant : *variants)
        for (char choice : choices) longer.push_back(variant + choice);
      *variants = std::move(longer);
    } else {
      for (std::string& variant : *variants) variant += choices[0];
    }
  }
  return true;
}

// What a condition on a key admits: numbers only, texts only (blobs sort
// with them), or either.
enum class KeyKind { Any, Number, Text };

// The bound that keeps a condition to its kind of key when the condition
// alone would admit the other: numbers sort before texts in SQLite, and ''
// is the smallest text.
enum class Guard { None, BelowTexts, Texts };

// A condition on one attribute row's key column, with its parameters.
struct Condition {
  std::string sql;
  std::vector<QueryParameter> parameters;
  KeyKind kind = KeyKind::Any;
  Guard guard = Guard::None;
  // Whether the condition fixes the key (equal to one value or to one of a
  // list): its range of the value index then lists the nodes in order.
  bool fixesKey = false;
};

// The condition as SQL on `key`. The guard goes last: SQLite takes the first
// bound it meets on each side as the range it scans, and the condition's own
// bound is the narrower one.
std::string Render(const Condition& condition, const std::string& key) {
  switch (condition.guard) {
    case Guard::None: return condition.sql;
    case Guard::BelowTexts: return condition.sql + " AND " + key + " < ''";
    case Guard::Texts: return condition.sql + " AND " + key + " >= ''";
  }
  return condition.sql;
}

// Both conditions on one row; false when no key can meet both.
bool Combine(const Condition& a, const Condition& b, Condition* both) {
  if ((a.kind == KeyKind::Number && b.kind == KeyKind::Text) ||
      (a.kind == KeyKind::Text && b.kind == KeyKind::Number))
    return false;
  both->sql = a.sql + " AND " + b.sql;
  both->parameters = a.parameters;
  both->parameters.insert(both->parameters.end(), b.parameters.begin(), b.parameters.end());
  both->kind = a.kind != KeyKind::Any ? a.kind : b.kind;
  // A condition that keeps to its kind without a guard spares the other's.
  bool kept = (a.kind != KeyKind::Any && a.guard == Guard::None) ||
              (b.kind != KeyKind::Any && b.guard == Guard::None);
  both->guard = kept ? Guard::None : (a.guard != Guard::None ? a.guard : b.guard);
  both->fixesKey = a.fixesKey || b.fixesKey;
  return true;
}

// The alternatives joined by OR ("0" for none), parameters appended.
std::string Either(const std::vector<Condition>& alternatives, const std::string& key,
                   std::vector<QueryParameter>* parameters) {
  if (alternatives.empty()) return "0";
  std::string sql = "(";
  for (size_t i = 0; i < alternatives.size(); i++) {
    if (i > 0) sql += " OR ";
    sql += "(" + Render(alternatives[i], key) + ")";
    parameters->insert(parameters->end(), alternatives[i].parameters.begin(),
                       alternatives[i].parameters.end());
  }
  return sql + ")";
}

// Alternatives of merged terms are multiplied out; beyond this many the terms
// keep rows of their own.
constexpr size_t kMaxMergedAlternatives = 4;
// And/or groups nested deeper than this test membership term by term rather
// than as one compound select, which SQLite's parser could not take.
constexpr int kMaxSetDepth = 8;

class Compiler {
public:
  status_t Compile(const PredicateNode& root, std::string* tail,
                   std::vector<QueryParameter>* parameters) {
    // The terms of the top-level conjunction drive the statement as joins on
    // the value index; everything else tests membership of the node. An
    // attribute has one row per node, so the terms on one attribute are
    // conditions on one row: a range is one scan of the index.
    std::vector<const PredicateNode*> conjuncts;
    Chain(root, PredicateNode::Kind::And, &conjuncts);
    struct Row {
      std::string attribute;
      std::vector<Condition> alternatives;
    };
    std::vector<Row> rows;
    std::vector<const PredicateNode*> others;
    for (const PredicateNode* node : conjuncts) {
      if (node->kind != PredicateNode::Kind::Term) {
        others.push_back(node);
        continue;
      }
      bool merged = false;
      for (size_t i = 0; i < rows.size() && !merged; i++) {
        if (rows[i].attribute != node->attribute) continue;
        std::vector<Condition> alternatives;
        status_t status = Alternatives(*node, Key(i), &alternatives);
        if (status != B_OK) return status;
        if (rows[i].alternatives.size() * alternatives.size() > kMaxMergedAlternatives) continue;
        std::vector<Condition> product;
        for (const Condition& a : rows[i].alternatives)
          for (const Condition& b : alternatives) {
            Condition both;
            if (Combine(a, b, &both)) product.push_back(std::move(both));
          }
        rows[i].alternatives = std::move(product);
        merged = true;
      }
      if (merged) continue;
      if (rows.size() >= kMaxJoinedTerms) {
        others.push_back(node);
        continue;
      }
      Row row;
      row.attribute = node->attribute;
      status_t status = Alternatives(*node, Key(rows.size()), &row.alternatives);
      if (status != B_OK) return status;
      rows.push_back(std::move(row));
    }

    // A row whose conditions do not all fix the key (a range of values, a
    // pattern) is the one SQLite drives the join from, and its index range
    // lists the nodes in the order of their values: looking each up in the
    // node table and in the other rows' indexes then reads pages at random.
    // The first such row becomes a list of nodes instead, which SQLite keeps
    // sorted, so that the nodes and the other rows are read in order.
    size_t driver = rows.size();
    for (size_t i = 0; i < rows.size() && driver == rows.size(); i++) {
      const std::vector<Condition>& alternatives = rows[i].alternatives;
      for (const Condition& condition : alternatives)
        if (!condition.fixesKey) driver = i;
    }

    std::string from;
    std::string where;
    std::vector<QueryParameter> whereParameters;
    if (rows.empty()) {
      from = "nodes n";
    } else if (driver < rows.size()) {
      // The driving row's conditions keep their alias, now the subquery's.
      const std::string alias = "a" + std::to_string(driver);
      from = "nodes n";
      where = "n.id IN (";
      const std::vector<Condition>& alternatives = rows[driver].alternatives;
      for (size_t j = 0; j < alternatives.size(); j++) {
        if (j > 0) where += " UNION ALL ";
        where += "SELECT " + alias + ".node FROM attrs " + alias + " WHERE " + alias +
                 ".name = ? AND " + Render(alternatives[j], Key(driver));
        whereParameters.push_back(Name(rows[driver].attribute));
        whereParameters.insert(whereParameters.end(), alternatives[j].parameters.begin(),
                               alternatives[j].parameters.end());
      }
      where += ")";
      // CROSS JOIN keeps the node table first, read through the list.
      for (size_t i = 0; i < rows.size(); i++) {
        if (i == driver) continue;
        std::string other = "a" + std::to_string(i);
        from += " CROSS JOIN attrs " + other + " ON " + other + ".node = n.id";
        where += " AND " + other + ".name = ?";
        whereParameters.push_back(Name(rows[i].attribute));
        where += " AND " + Either(rows[i].alternatives, Key(i), &whereParameters);
      }
    } else {
      from = "attrs a0 JOIN nodes n ON n.id = a0.node";
      for (size_t i = 0; i < rows.size(); i++) {
        std::string alias = "a" + std::to_string(i);
        if (i > 0) from += " JOIN attrs " + alias + " ON " + alias + ".node = a0.node";
        if (!where.empty()) where += " AND ";
        where += alias + ".name = ?";
        whereParameters.push_back(Name(rows[i].attribute));
        where += " AND " + Either(rows[i].alternatives, Key(i), &whereParameters);
      }
    }
    for (const PredicateNode* node : others) {
      if (!where.empty()) where += " AND ";
      status_t status = Membership(*node, &where, &whereParameters);
      if (status != B_OK) return status;
    }
    *tail = from + (where.empty() ? std::string() : " WHERE " + where);
    *parameters = std::move(whereParameters);
    return B_OK;
  }

private:
  static std::string Key(size_t row) { return "a" + std::to_string(row) + ".key"; }

  // The operands of a chain of one operator, left to right.
  static void Chain(const PredicateNode& node, PredicateNode::Kind kind,
                    std::vector<const PredicateNode*>* out) {
    if (node.kind == kind) {
      Chain(*node.left, kind, out);
      Chain(*node.right, kind, out);
    } else {
      out->push_back(&node);
    }
  }

  // Which kinds of key the attribute has; asked once per name.
  status_t Kinds(const std::string& name, bool* numbers, bool* texts) {
    auto found = fKinds.find(name);
    if (found == fKinds.end()) {
      bool hasNumbers = false, hasTexts = false;
      status_t status = attribute_store::KeyKinds(name, &hasNumbers, &hasTexts);
      if (status != B_OK) return status;
      found = fKinds.emplace(name, std::make_pair(hasNumbers, hasTexts)).first;
    }
    *numbers = found->second.first;
    *texts = found->second.second;
    return B_OK;
  }

  // The conditions on `key` of which a row must meet one. Each condition is
  // one range of the value index. Only the kinds the attribute holds are
  // asked.
  status_t Alternatives(const PredicateNode& term, const std::string& key,
                        std::vector<Condition>* out) {
    // A value that is no number only ever compares as text, whatever the
    // attribute holds; the store is asked only about numbers.
    Literal literal = MakeLiteral(term);
    bool numbers = false, texts = true;
    if (literal.isInteger || literal.isReal) {
      status_t status = Kinds(term.attribute, &numbers, &texts);
      if (status != B_OK) return status;
    }
    bool numeric = numbers && (literal.isInteger || literal.isReal);

    using Op = PredicateNode::Op;
    if (term.op == Op::Equal || term.op == Op::NotEqual) {
      std::vector<Condition> equal;
      if (numeric && !literal.isPattern)
        equal.push_back({key + " = ?", {Number(literal)}, KeyKind::Number, Guard::None, true});
      if (texts) {
        std::vector<std::string> variants;
        if (!literal.isPattern) {
          equal.push_back({key + " = ?", {Text(literal.text)}, KeyKind::Text, Guard::None, true});
        } else if (CaseVariants(literal.glob, &variants)) {
          Condition any{key + " IN (", {}, KeyKind::Text, Guard::None, true};
          for (size_t i = 0; i < variants.size(); i++) {
            any.sql += i == 0 ? "?" : ", ?";
            any.parameters.push_back(Text(variants[i]));
          }
          any.sql += ")";
          equal.push_back(std::move(any));
        } else {
          std::string like;
          bool folds = GlobAsLike(literal.glob, &like);
          std::string match = folds ? key + " LIKE ? ESCAPE '\\'" : key + " GLOB ?";
          QueryParameter pattern = Text(folds ? like : literal.glob);
          std::string end = PrefixEnd(literal.prefix);
          if (!literal.prefix.empty() && !end.empty())
            equal.push_back({key + " >= ? AND " + key + " < ? AND " + match,
                             {Text(literal.prefix), Text(end), pattern}, KeyKind::Text,
                             Guard::None});
          else
            equal.push_back({match, {pattern}, KeyKind::Text, Guard::Texts});
        }
      }
      if (term.op == Op::Equal) {
        *out = std::move(equal);
      } else {
        Condition different;
        different.sql = key + " IS NOT NULL AND NOT " + Either(equal, key, &different.parameters);
        out->push_back(std::move(different));
      }
      return B_OK;
    }

    bool below = term.op == Op::Less || term.op == Op::LessOrEqual;
    const char* comparison = term.op == Op::Less      ? " < ?"
                             : term.op == Op::Greater ? " > ?"
                             : term.op == Op::LessOrEqual ? " <= ?"
                                                          : " >= ?";
    // Below a number is a number; above a text is a text (or a blob, as before).
    if (numeric)
      out->push_back({key + comparison, {Number(literal)}, KeyKind::Number,
                      below ? Guard::None : Guard::BelowTexts});
    if (texts)
      out->push_back({key + comparison, {Text(literal.text)}, KeyKind::Text,
                      below ? Guard::Texts : Guard::None});
    return B_OK;
  }

  // Whether `node` is an and/or of terms that one compound select can list.
  static bool Listable(const PredicateNode& node, int depth) {
    if (node.kind == PredicateNode::Kind::Term) return true;
    if (node.kind == PredicateNode::Kind::Not || depth >= kMaxSetDepth) return false;
    std::vector<const PredicateNode*> operands;
    Chain(node, node.kind, &operands);
    for (const PredicateNode* operand : operands)
      if (!Listable(*operand, depth + 1)) return false;
    return true;
  }

  // The nodes a listable `node` accepts, as a select of one column "node":
  // each term a range of the value index, and/or as INTERSECT/UNION.
  status_t List(const PredicateNode& node, std::string* sql,
                std::vector<QueryParameter>* parameters) {
    if (node.kind == PredicateNode::Kind::Term) {
      std::vector<Condition> alternatives;
      status_t status = Alternatives(node, "key", &alternatives);
      if (status != B_OK) return status;
      if (alternatives.empty()) {
        *sql += "SELECT node FROM attrs WHERE 0";
        return B_OK;
      }
      if (alternatives.size() > 1) *sql += "SELECT node FROM (";
      for (size_t i = 0; i < alternatives.size(); i++) {
        if (i > 0) *sql += " UNION ALL ";
        *sql += "SELECT node FROM attrs WHERE name = ? AND " + Render(alternatives[i], "key");
        parameters->push_back(Name(node.attribute));
        parameters->insert(parameters->end(), alternatives[i].parameters.begin(),
                           alternatives[i].parameters.end());
      }
      if (alternatives.size() > 1) *sql += ")";
      return B_OK;
    }
    std::vector<const PredicateNode*> operands;
    Chain(node, node.kind, &operands);
    for (size_t i = 0; i < operands.size(); i++) {
      if (i > 0) *sql += node.kind == PredicateNode::Kind::And ? " INTERSECT " : " UNION ";
      // A compound within a compound is a subquery: SQLite chains its
      // operators left to right without precedence.
      bool nested = operands[i]->kind != PredicateNode::Kind::Term;
      if (nested) *sql += "SELECT node FROM (";
      status_t status = List(*operands[i], sql, parameters);
      if (status != B_OK) return status;
      if (nested) *sql += ")";
    }
    return B_OK;
  }

  // Whether node n satisfies `node`, as an SQL condition.
  status_t Membership(const PredicateNode& node, std::string* sql,
                      std::vector<QueryParameter>* parameters) {
    switch (node.kind) {
      case PredicateNode::Kind::Term: {
        std::vector<Condition> alternatives;
        status_t status = Alternatives(node, "key", &alternatives);
        if (status != B_OK) return status;
        if (alternatives.empty()) {
          *sql += "0";
          return B_OK;
        }
        // One select per alternative, so that each is a range of the index.
        *sql += "n.id IN (";
        for (size_t i = 0; i < alternatives.size(); i++) {
          if (i > 0) *sql += " UNION ALL ";
          *sql += "SELECT node FROM attrs WHERE name = ? AND " + Render(alternatives[i], "key");
          parameters->push_back(Name(node.attribute));
          parameters->insert(parameters->end(), alternatives[i].parameters.begin(),
                             alternatives[i].parameters.end());
        }
        *sql += ")";
        return B_OK;
      }
      case PredicateNode::Kind::Not: {
        // Double negations cancel, keeping the statement shallow.
        const PredicateNode* inner = node.left.get();
        bool negate = true;
        while (inner->kind == PredicateNode::Kind::Not) {
          inner = inner->left.get();
          negate = !negate;
        }
        if (!negate) return Membership(*inner, sql, parameters);
        *sql += "NOT (";
        status_t status = Membership(*inner, sql, parameters);
        *sql += ")";
        return status;
      }
      case PredicateNode::Kind::And:
      case PredicateNode::Kind::Or: {
        // Terms without negation list their nodes in one select, which SQLite
        // can run first and look each listed node up from.
        if (Listable(node, 0)) {
          *sql += "n.id IN (";
          status_t status = List(node, sql, parameters);
          *sql += ")";
          return status;
        }
        // A chain of one operator becomes one flat list: SQLite's parser
        // takes only so many nested parentheses.
        std::vector<const PredicateNode*> operands;
        Chain(node, node.kind, &operands);
        *sql += "(";
        for (size_t i = 0; i < operands.size(); i++) {
          if (i > 0) *sql += node.kind == PredicateNode::Kind::And ? " AND " : " OR ";
          status_t status = Membership(*operands[i], sql, parameters);
          if (status != B_OK) return status;
        }
        *sql += ")";
        return B_OK;
      }
    }
    return B_BAD_VALUE;
  }

  std::map<std::string, std::pair<bool, bool>> fKinds;
};

}  // namespace

status_t ParsePredicate(const std::string& text, std::unique_ptr<PredicateNode>* root) {
  if (root == nullptr) return B_BAD_VALUE;
  return Parser(text).Parse(root);
}

status_t CompilePredicate(const PredicateNode& root, std::string* tail,
                          std::vector<QueryParameter>* parameters) {
  return Compiler().Compile(root, tail, parameters);
}

}  // namespace storage_detail
