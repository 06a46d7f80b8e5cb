// Helpers shared by the vector entity tests: a fixture with an envelope
// manager that must be empty again when the test's entities are gone, and
// archive helpers.
#ifndef ENTITY_TEST_UTIL_H
#define ENTITY_TEST_UTIL_H

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVVectorEntity.h"

typedef QVPoint<double> Pt;

inline bool
NearPt(const Pt& a, const Pt& b, double tolerance = 1e-6)
{
	return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

#define EXPECT_PT(expected, actual) \
	EXPECT_PRED3(NearPt, expected, actual, 1e-6)

// The flat bytes of an entity's archive, written as one save would.
inline std::string
FlatArchive(QVVectorEntity* entity, QVMessage* archive = nullptr)
{
	QVMessage local;
	QVMessage* target = archive != nullptr ? archive : &local;
	qv_bitmaproster->ResetForArchiving();
	entity->ArchiveIn(target);
	std::string flat(size_t(target->FlattenedSize()), '\0');
	int32 size = 0;
	target->Flatten(&flat[0], &size);
	return flat;
}

class EntityTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		QVDash::InitPredefDash();
		fManager = new QVEnvelopManager(static_cast<QVDocument*>(nullptr));
	}

	void TearDown() override
	{
		// Every entity is gone: none of their envelopes may stay behind.
		EXPECT_EQ(0, fManager->CountEnvelops());
		delete fManager;
	}

	// Restores an entity from an archive as the layer does.
	std::unique_ptr<QVVectorEntity> Restore(QVMessage* archive)
	{
		return std::unique_ptr<QVVectorEntity>(
			QVInstantiateEntity(archive, kId, fManager));
	}

	// Archive, restore, archive again: both archives must be equal.
	void ExpectRoundTrip(QVVectorEntity* entity)
	{
		QVMessage first;
		const std::string before = FlatArchive(entity, &first);
		std::unique_ptr<QVVectorEntity> restored = Restore(&first);
		ASSERT_NE(nullptr, restored);
		EXPECT_EQ(entity->Type(), restored->Type());
		EXPECT_EQ(before, FlatArchive(restored.get()));
	}

	static const int32 kId = 7;
	QVEnvelopManager* fManager = nullptr;
};

#endif
