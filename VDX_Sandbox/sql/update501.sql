-- The columns the archive lists sort by and look rows up by, and those that
-- a study's loading and the tag and protocol filters follow. A column that a
-- filter compares with one of a few values (a document type, a sex) has none:
-- without statistics the engine would take such an index for a selective one
-- and read a third of the table in its order instead of the list's.
CREATE INDEX IF NOT EXISTS documents_study_id_index ON documents (study_id);
CREATE INDEX IF NOT EXISTS files_study_id_index ON files (study_id);
CREATE INDEX IF NOT EXISTS studies_creation_date_index ON studies (creation_date);
CREATE INDEX IF NOT EXISTS studies_modification_date_index ON studies (modification_date);
CREATE INDEX IF NOT EXISTS studies_id_vdx_index ON studies (id_vdx);
CREATE INDEX IF NOT EXISTS studies_patient_id_index ON studies (patient_id);
CREATE INDEX IF NOT EXISTS documents_creation_date_index ON documents (creation_date);
CREATE INDEX IF NOT EXISTS documents_modification_date_index ON documents (modification_date);
CREATE INDEX IF NOT EXISTS documents_id_vdx_index ON documents (id_vdx);
CREATE INDEX IF NOT EXISTS documents_tags_tag_id_index ON documents_tags (tag_id);
CREATE INDEX IF NOT EXISTS studies_protocols_protocol_id_index ON studies_protocols (protocol_id);
-- The keys a listed study or document is joined by, beside the row's own key:
-- the lists count their rows, and narrow each other, on these alone instead
-- of the whole rows, and meet the patients in the order of their keys.
CREATE INDEX IF NOT EXISTS studies_list_index ON studies (patient_id, creator_id, last_modifier_id, institute_id, plugin_uuid);
CREATE INDEX IF NOT EXISTS documents_list_index ON documents (study_id, creator_id, last_modifier_id);
-- The same keys led by the row's own: a list narrowed to a set of its rows
-- (by their tags or protocols, or by the other list) counts them by looking
-- each key up here, where the table's own rows would be read whole, instead
-- of passing every row in key order to test it against the set.
CREATE INDEX IF NOT EXISTS studies_key_index ON studies (id, patient_id, creator_id, last_modifier_id, institute_id, plugin_uuid);
CREATE INDEX IF NOT EXISTS documents_key_index ON documents (id, study_id, creator_id, last_modifier_id);
-- The documents of a tag, read from the index alone where the counts above
-- would look each link up in its table for its document.
CREATE INDEX IF NOT EXISTS documents_tags_tag_document_index ON documents_tags (tag_id, document_id);
