-- What the searches of the study and document lists narrow their rows by,
-- kept by the archive itself: every program that writes the archive keeps
-- them in step, older ones included. A search reads a text's three-letter
-- pieces (folded as LIKE folds letters: ASCII only) and takes the rows whose
-- texts hold all of the searched text's pieces, and the LIKE of the list then
-- decides, so a piece too many only costs a test, never a row.
--
-- Made and filled once, with the archive or in the upgrade's transaction
-- (listsearch_fill.sql fills them), and every statement here leaves a made
-- archive as it is.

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

-- Every piece that some identifier of the list holds: a searched text with a
-- piece that no identifier holds finds none by its identifier, and the list
-- need not read them. The identifiers made by the suite (a letter, then
-- digits) only hold pieces of the form letter or digit, digit, digit, all of
-- which are here from the start, and any other identifier adds its own.
CREATE TABLE IF NOT EXISTS id_grams (
    list TEXT NOT NULL,
    gram TEXT NOT NULL,
    PRIMARY KEY (list, gram)
) WITHOUT ROWID;

-- A patient's pieces and those of an identifier not made by the suite, as
-- the filling and the triggers store them.
CREATE VIEW IF NOT EXISTS patient_name_pieces AS
    SELECT t.id AS patient_id, substr(t.name, p.n, 3) AS gram
    FROM (SELECT id, lower(ifnull(nullif(ifnull(last_name, '') || ', ', ', '), '') || ifnull(first_name, '')) AS name
          FROM patients) AS t
    JOIN search_positions AS p ON p.n <= length(t.name) - 2
    UNION ALL
    SELECT id, '' FROM patients
    WHERE length(ifnull(nullif(ifnull(last_name, '') || ', ', ', '), '') || ifnull(first_name, '')) > 258;

CREATE VIEW IF NOT EXISTS study_id_pieces AS
    SELECT s.id AS study_id, substr(lower(s.id_vdx), p.n, 3) AS gram
    FROM studies AS s JOIN search_positions AS p ON p.n <= length(s.id_vdx) - 2
    WHERE NOT (s.id_vdx GLOB '[A-Za-z0-9]*' AND NOT s.id_vdx GLOB '?*[^0-9]*')
    UNION ALL
    SELECT id, '' FROM studies WHERE length(id_vdx) > 258;

CREATE VIEW IF NOT EXISTS document_id_pieces AS
    SELECT d.id AS document_id, substr(lower(d.id_vdx), p.n, 3) AS gram
    FROM documents AS d JOIN search_positions AS p ON p.n <= length(d.id_vdx) - 2
    WHERE NOT (d.id_vdx GLOB '[A-Za-z0-9]*' AND NOT d.id_vdx GLOB '?*[^0-9]*')
    UNION ALL
    SELECT id, '' FROM documents WHERE length(id_vdx) > 258;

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

-- A piece of an identifier stays when the identifier goes: one piece too
-- many only lets the list read the identifiers.
CREATE TRIGGER IF NOT EXISTS studies_id_grams_insert AFTER INSERT ON studies
BEGIN
    INSERT OR IGNORE INTO id_grams (list, gram) SELECT 'studies', gram FROM study_id_pieces WHERE study_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS studies_id_grams_update AFTER UPDATE OF id, id_vdx ON studies
BEGIN
    INSERT OR IGNORE INTO id_grams (list, gram) SELECT 'studies', gram FROM study_id_pieces WHERE study_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS documents_id_grams_insert AFTER INSERT ON documents
BEGIN
    INSERT OR IGNORE INTO id_grams (list, gram)
        SELECT 'documents', gram FROM document_id_pieces WHERE document_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS documents_id_grams_update AFTER UPDATE OF id, id_vdx ON documents
BEGIN
    INSERT OR IGNORE INTO id_grams (list, gram)
        SELECT 'documents', gram FROM document_id_pieces WHERE document_id = NEW.id;
END;
