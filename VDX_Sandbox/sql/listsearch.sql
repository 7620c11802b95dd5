-- What the searches of the study and document lists narrow their rows by,
-- kept by the archive itself: every program that writes the archive keeps
-- them in step, older ones included. A search reads a text's three-letter
-- pieces (folded as LIKE folds letters: ASCII only) and takes the patients
-- whose names hold all of the searched text's pieces, and the LIKE of the
-- list then decides, so a piece too many only costs a test, never a row.
-- The identifiers that the suite did not make have an index of their own: a
-- searched text that no identifier of the suite (a letter, then digits) can
-- hold is looked for among those alone.
--
-- Made and filled once, with the archive or in the upgrade's transaction
-- (listsearch_fill.sql fills them), and every statement here leaves a made
-- archive as it is. Only the patients have triggers: a trigger makes every
-- write of its table keep a journal of its own, which the studies and
-- documents, written far more often, are spared.

-- The positions of a text's pieces: a piece starts at 1 to 256, so texts of
-- up to 258 characters are read whole, and a longer one is marked with the
-- empty piece and always tested.
CREATE TABLE IF NOT EXISTS search_positions (n INTEGER PRIMARY KEY);

-- The pieces of each patient's name as the lists show it: the last name, a
-- comma and a blank, then the first name.
CREATE TABLE IF NOT EXISTS patient_name_grams (
    gram TEXT NOT NULL,
    patient_id INTEGER NOT NULL,
    PRIMARY KEY (gram, patient_id)
) WITHOUT ROWID;

-- A patient's pieces, as the filling and the triggers store them.
CREATE VIEW IF NOT EXISTS patient_name_pieces AS
    SELECT t.id AS patient_id, substr(t.name, p.n, 3) AS gram
    FROM (SELECT id, lower(ifnull(nullif(ifnull(last_name, '') || ', ', ', '), '') || ifnull(first_name, '')) AS name
          FROM patients) AS t
    JOIN search_positions AS p ON p.n <= length(t.name) - 2
    UNION ALL
    SELECT id, '' FROM patients
    WHERE length(ifnull(nullif(ifnull(last_name, '') || ', ', ', '), '') || ifnull(first_name, '')) > 258;

-- A renamed or deleted patient's pieces go while the row still holds the
-- old name, the new ones come once it holds the new.
CREATE TRIGGER IF NOT EXISTS patients_name_grams_insert AFTER INSERT ON patients
BEGIN
    INSERT OR IGNORE INTO patient_name_grams (gram, patient_id)
        SELECT gram, patient_id FROM patient_name_pieces WHERE patient_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS patients_name_grams_forget BEFORE UPDATE OF id, first_name, last_name ON patients
WHEN OLD.id IS NOT NEW.id OR OLD.first_name IS NOT NEW.first_name OR OLD.last_name IS NOT NEW.last_name
BEGIN
    DELETE FROM patient_name_grams
    WHERE patient_id = OLD.id AND gram IN (SELECT gram FROM patient_name_pieces WHERE patient_id = OLD.id);
END;

CREATE TRIGGER IF NOT EXISTS patients_name_grams_update AFTER UPDATE OF id, first_name, last_name ON patients
WHEN OLD.id IS NOT NEW.id OR OLD.first_name IS NOT NEW.first_name OR OLD.last_name IS NOT NEW.last_name
BEGIN
    INSERT OR IGNORE INTO patient_name_grams (gram, patient_id)
        SELECT gram, patient_id FROM patient_name_pieces WHERE patient_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS patients_name_grams_delete BEFORE DELETE ON patients
BEGIN
    DELETE FROM patient_name_grams
    WHERE patient_id = OLD.id AND gram IN (SELECT gram FROM patient_name_pieces WHERE patient_id = OLD.id);
END;

-- The identifiers that are not of the suite's form, each list's own.
CREATE INDEX IF NOT EXISTS studies_other_id_index ON studies (id_vdx)
    WHERE NOT (id_vdx GLOB '[A-Za-z0-9]*' AND NOT id_vdx GLOB '?*[^0-9]*');
CREATE INDEX IF NOT EXISTS documents_other_id_index ON documents (id_vdx)
    WHERE NOT (id_vdx GLOB '[A-Za-z0-9]*' AND NOT id_vdx GLOB '?*[^0-9]*');
