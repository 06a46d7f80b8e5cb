// What the objects ask of the editor's tool set, which lives in a library
// above this one: the selected tool's option message when a new object takes
// its settings, and the tool's own cursor back after an object showed one of
// its own. The tool set registers itself here while it exists; without one
// objects keep their own defaults and leave the cursor alone.
#ifndef QV_TOOL_SERVICES_H
#define QV_TOOL_SERVICES_H

class QVMessage;

class QVToolServices {
public:
	virtual ~QVToolServices() = default;

	// A new option message of the selected tool, which the caller frees
	// with QVOptionControl::FreeOptionMessage; null when the tool has none.
	virtual QVMessage* GetOptionMessage() = 0;
	// True shows the platform's cursor, false the selected tool's.
	virtual void SetCursor(bool platformCursor) = 0;

	// The registered tool set, or null. Read from every window's thread.
	static QVToolServices* Current();
	// Registers `services` (null: none).
	static void SetCurrent(QVToolServices* services);
	// Unregisters `services` if it is the registered one.
	static void Release(QVToolServices* services);
};

#endif
