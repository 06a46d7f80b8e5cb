// The expression evaluator: an operator-precedence reader with a value stack
// and an operator stack. Operators of equal precedence apply left to right,
// so 2^3^2 is 64, and '%' binds tighter than '*'. Each call keeps its own
// stacks, bounded so that no input can make them grow without limit.
#include "QVEvaluate.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Limits of one evaluation; going past one makes the expression invalid.
const size_t kMaxValues = 256;
const size_t kMaxOperators = 32768;
const size_t kMaxTokenLength = 32767;

const double kPi = 3.141592653589793;

struct Operator {
	char code;
	const char* text;
	size_t length;
	int32 precedence;	// 0: an opening bracket or a function
};

// Searched in this order against the start of the remaining text.
const Operator kOperators[] = {
	{'+', "+", 1, 2},
	{'-', "-", 1, 3},
	{'*', "*", 1, 4},
	{'/', "/", 1, 5},
	{'%', "%", 1, 5},
	{'^', "^", 1, 6},
	{'(', "(", 1, 0},
	{')', ")", 1, 99},
	{'S', "SIN(", 4, 0},
	{'C', "COS(", 4, 0},
	{'A', "ABS(", 4, 0},
	{'L', "LN(", 3, 0},
	{'E', "EXP(", 4, 0},
	{'t', "ATAN(", 5, 0},
	{'s', "SQRT(", 5, 0},
};

const Operator*
operator_at(const std::string& text, size_t position)
{
	for (const Operator& op : kOperators) {
		if (text.compare(position, op.length, op.text) == 0)
			return &op;
	}
	return nullptr;
}

const Operator*
operator_by_code(char code)
{
	for (const Operator& op : kOperators) {
		if (op.code == code)
			return &op;
	}
	return nullptr;
}

bool
is_function(char code)
{
	const Operator* op = operator_by_code(code);
	return op != nullptr && op->precedence == 0 && code != '(';
}

// Reads the decimal number at the start of a token: an optional sign,
// digits with an optional point, and an exponent when digits follow the E.
// Whatever follows the number is ignored. False when no number starts there.
bool
read_number(const std::string& token, double& value)
{
	const char* start = token.c_str();
	const char* p = start;
	if (*p == '-' || *p == '+')
		p++;
	const char* digits = p;
	while (std::isdigit(static_cast<unsigned char>(*p)))
		p++;
	size_t count = p - digits;
	if (*p == '.') {
		p++;
		const char* fraction = p;
		while (std::isdigit(static_cast<unsigned char>(*p)))
			p++;
		count += p - fraction;
	}
	if (count == 0)
		return false;
	if (*p == 'E') {
		const char* e = p + 1;
		if (*e == '-' || *e == '+')
			e++;
		if (std::isdigit(static_cast<unsigned char>(*e))) {
			p = e;
			while (std::isdigit(static_cast<unsigned char>(*p)))
				p++;
		}
	}

	// from_chars takes no leading '+' and reads the same text in every locale.
	if (*start == '+')
		start++;
	std::from_chars_result parsed = std::from_chars(start, p, value);
	if (parsed.ec == std::errc::result_out_of_range) {
		// Too large or too small for a double: let the C library give
		// infinity or zero as it would.
		value = std::strtod(std::string(start, p).c_str(), nullptr);
		return true;
	}
	return parsed.ec == std::errc();
}

class Evaluator {
public:
	int32 Run(const std::string& text, double* result);

private:
	bool PushValue(double value);
	bool PushOperator(const Operator& op);
	bool ReadToken(size_t position, std::string& token);
	bool Apply();

	std::string fText;
	std::vector<double> fValues;
	std::vector<char> fOperators;
	int32 fOpen = 0;
};

bool
Evaluator::PushValue(double value)
{
	if (fValues.size() >= kMaxValues)
		return false;
	fValues.push_back(value);
	return true;
}

bool
Evaluator::PushOperator(const Operator& op)
{
	if (fOperators.size() >= kMaxOperators)
		return false;
	fOperators.push_back(op.code);
	if (op.precedence == 0)
		fOpen++;
	return true;
}

// Reads the token where an operand is expected. A '-' that does not start a
// number is a unary minus: 0 is pushed and the token is the operator '-', so
// -X is computed as 0 - X. A '-' after an E is an exponent's sign.
bool
Evaluator::ReadToken(size_t position, std::string& token)
{
	token.clear();
	if (fText.compare(position, 2, "PI") == 0) {
		token = "PI";
		return true;
	}

	const Operator* op = operator_at(fText, position);
	if (op != nullptr && op->code != '-') {
		token = op->text;
		return true;
	}

	size_t p = position;
	if (op != nullptr) {
		// A '-' right at the start.
		const char next = p + 1 < fText.size() ? fText[p + 1] : '\0';
		if (!std::isdigit(static_cast<unsigned char>(next)) && next != '.') {
			token = "-";
			return PushValue(0.0);
		}
		token += '-';
		p++;
	}

	while (p < fText.size()) {
		const char c = fText[p];
		const bool exponentSign = c == '-' && !token.empty()
			&& token.back() == 'E';
		if (!exponentSign && operator_at(fText, p) != nullptr)
			break;
		if (token.size() >= kMaxTokenLength)
			return false;
		token += c;
		p++;
	}
	return true;
}

bool
Evaluator::Apply()
{
	if (fOperators.empty())
		return false;
	const char code = fOperators.back();
	fOperators.pop_back();

	// An opening bracket only marks where a group began; its value stays.
	if (code == '(')
		return true;

	if (fValues.empty())
		return false;
	const double b = fValues.back();

	if (is_function(code)) {
		double value;
		switch (code) {
			case 'S':
				value = std::sin(b);
				break;
			case 'C':
				value = std::cos(b);
				break;
			case 'A': {
				const double magnitude = std::trunc(std::fabs(b));
				// The absolute value is taken as a 32-bit integer.
				if (!(magnitude <= 2147483647.0))
					return false;
				value = magnitude;
				break;
			}
			case 'L':
				if (!(b > 0))
					return false;
				value = std::log(b);
				break;
			case 'E':
				value = std::exp(b);
				break;
			case 't':
				value = std::atan(b);
				break;
			case 's':
				if (b < 0)
					return false;
				value = std::sqrt(b);
				break;
			default:
				return false;
		}
		fValues.back() = value;
		return true;
	}

	if (fValues.size() < 2)
		return false;
	const double a = fValues[fValues.size() - 2];
	double value;
	switch (code) {
		case '+':
			value = a + b;
			break;
		case '-':
			value = a - b;
			break;
		case '*':
			value = a * b;
			break;
		case '^':
			value = std::pow(a, b);
			break;
		case '/':
			if (b == 0)
				return false;
			value = a / b;
			break;
		case '%':
			if (b == 0)
				return false;
			value = std::fmod(a, b);
			break;
		default:
			return false;
	}
	fValues.pop_back();
	fValues.back() = value;
	return true;
}

int32
Evaluator::Run(const std::string& expression, double* result)
{
	for (char c : expression) {
		const unsigned char u = static_cast<unsigned char>(c);
		if (!std::isspace(u))
			fText += static_cast<char>(std::toupper(u));
	}

	bool operandExpected = true;
	size_t position = 0;
	std::string token;
	while (position < fText.size()) {
		if (operandExpected) {
			if (!ReadToken(position, token))
				return -1;
			const Operator* op = operator_at(token, 0);
			if (op != nullptr && op->length == token.size()) {
				// A bracket, a function or a sign where an operand belongs:
				// it waits on the stack for its operand.
				if (!PushOperator(*op))
					return -1;
				position += token.size();
				continue;
			}

			double value;
			if (token == "PI")
				value = kPi;
			else if (!read_number(token, value))
				return -1;
			if (!PushValue(value))
				return -1;
			position += token.size();
			operandExpected = false;
			continue;
		}

		const Operator* op = operator_at(fText, position);
		if (op == nullptr)
			return -1;
		if (op->code == ')') {
			if (fOpen < 1)
				return -1;
			fOpen--;
			// Apply everything up to and including the matching opening.
			for (;;) {
				if (fOperators.empty())
					return -1;
				const Operator* top = operator_by_code(fOperators.back());
				if (!Apply())
					return -1;
				if (top != nullptr && top->precedence == 0)
					break;
			}
		} else {
			while (!fOperators.empty()) {
				const Operator* top = operator_by_code(fOperators.back());
				if (top == nullptr || top->precedence < op->precedence)
					break;
				if (!Apply())
					return -1;
			}
			if (!PushOperator(*op))
				return -1;
			operandExpected = true;
		}
		position += op->length;
	}

	while (fValues.size() >= 2) {
		if (!Apply())
			return -1;
	}
	// A bracket or function left open makes the expression invalid, however
	// many values came before it.
	if (fOpen != 0 || !fOperators.empty() || fValues.empty())
		return -1;
	// Infinity or not-a-number (a huge exponent, a root of a negative
	// number) is no value a numeric field can take.
	if (!std::isfinite(fValues.back()))
		return -1;
	if (result != nullptr)
		*result = fValues.back();
	return 0;
}

}  // namespace

int32
QV_Evaluate(const char* expression, double* result)
{
	if (expression == nullptr)
		return -1;
	if (*expression == '\0') {
		if (result != nullptr)
			*result = 0;
		return 0;
	}
	Evaluator evaluator;
	return evaluator.Run(expression, result);
}
