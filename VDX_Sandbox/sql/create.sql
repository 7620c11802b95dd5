PRAGMA user_version = 501;
PRAGMA foreign_keys = off;
BEGIN TRANSACTION;
CREATE TABLE documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) NOT NULL,
    study_id INTEGER NOT NULL,
    document_type VARCHAR NOT NULL,
    creator_id INTEGER,
    last_modifier_id INTEGER,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL,
    notes VARCHAR,
    FOREIGN KEY (study_id) REFERENCES studies (id) ON DELETE CASCADE,
    FOREIGN KEY (creator_id) REFERENCES operators (id),
    FOREIGN KEY (last_modifier_id) REFERENCES operators (id)
);
CREATE TABLE documents_files (
    document_id INTEGER NOT NULL,
    file_id INTEGER NOT NULL,
    file_usage VARCHAR(10),
    PRIMARY KEY (document_id, file_id),
    FOREIGN KEY (document_id) REFERENCES documents (id) ON DELETE CASCADE,
    FOREIGN KEY (file_id) REFERENCES files (id) ON DELETE CASCADE
);
CREATE TABLE documents_previews (
    document_id INTEGER NOT NULL PRIMARY KEY UNIQUE REFERENCES documents (id) ON DELETE CASCADE,
    preview VARCHAR
);
CREATE TABLE documents_tags (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_id INTEGER NOT NULL,
    tag_id INTEGER NOT NULL,
    FOREIGN KEY (document_id) REFERENCES documents (id) ON DELETE CASCADE,
    FOREIGN KEY (tag_id) REFERENCES tags (id) ON DELETE CASCADE,
    CONSTRAINT association_document_tag_unique UNIQUE (document_id, tag_id)
);
CREATE TABLE files (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    id_vdx CHAR(16) NOT NULL,
    name_prefix VARCHAR(255) NOT NULL,
    ext VARCHAR(3),
    study_id INTEGER NOT NULL,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL,
    cal_line_start_point VARCHAR(255),
    cal_line_end_point VARCHAR(255),
    cal_line_length INTEGER,
    cal_line_value REAL,
    doppler_enabled BOOLEAN,
    doppler_x_start_point VARCHAR(255),
    doppler_x_end_point VARCHAR(255),
    doppler_x_length INTEGER,
    doppler_x_value REAL,
    doppler_y_start_point VARCHAR(255),
    doppler_y_end_point VARCHAR(255),
    doppler_y_length INTEGER,
    doppler_y_value REAL,
    doppler_roi_pos VARCHAR(255),
    doppler_roi_size VARCHAR(255),
    doppler_sensitivity INTEGER,
    doppler_zero_line REAL,
    FOREIGN KEY (study_id) REFERENCES studies (id) ON DELETE CASCADE
);
CREATE TABLE institutes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) NOT NULL,
    name VARCHAR UNIQUE NOT NULL,
    address_street VARCHAR,
    address_number VARCHAR,
    address_city VARCHAR,
    address_zip VARCHAR,
    address_region VARCHAR,
    address_country VARCHAR,
    telephone_number VARCHAR,
    fax_number VARCHAR,
    email VARCHAR,
    picture BLOB,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL
);
CREATE TABLE lastinstitute (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    inst_id INTEGER NOT NULL,
    lastlog DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (inst_id) REFERENCES institutes (id) ON DELETE CASCADE,
    UNIQUE (inst_id) ON CONFLICT REPLACE
);
CREATE TABLE laststudydata (
    id INTEGER PRIMARY KEY UNIQUE NOT NULL,
    image_w INTEGER,
    image_h INTEGER,
    crop_x INTEGER,
    crop_y INTEGER,
    crop_w INTEGER,
    crop_h INTEGER
);
CREATE TABLE lastlog (
    username VARCHAR PRIMARY KEY UNIQUE NOT NULL,
    lastlog DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (username) ON CONFLICT REPLACE
);
CREATE TABLE lastprotocols (
    protocol_id INTEGER NOT NULL UNIQUE ON CONFLICT REPLACE REFERENCES protocols (id) ON DELETE CASCADE PRIMARY KEY
);
CREATE TABLE lastimport (
    study_id INTEGER NOT NULL UNIQUE ON CONFLICT REPLACE REFERENCES studies (id) ON DELETE CASCADE PRIMARY KEY
);
CREATE TABLE operators (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) NOT NULL,
    username VARCHAR UNIQUE NOT NULL,
    password VARCHAR,
    first_name VARCHAR,
    middle_name VARCHAR,
    last_name VARCHAR,
    permissions INTEGER NOT NULL DEFAULT 0,
    password_hint VARCHAR,
    picture BLOB,
    birthdate DATE,
    telephone_number VARCHAR,
    email VARCHAR,
    active BOOLEAN DEFAULT (1),
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL
);
CREATE TABLE patients (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) NOT NULL UNIQUE,
    first_name VARCHAR,
    middle_name VARCHAR,
    last_name VARCHAR,
    sex VARCHAR,
    birthdate DATE,
    address_street VARCHAR,
    address_number VARCHAR,
    address_city VARCHAR,
    address_zip VARCHAR,
    address_region VARCHAR,
    address_country VARCHAR,
    telephone_number VARCHAR,
    email VARCHAR,
    fiscal_code VARCHAR,
    keywords VARCHAR,
    notes VARCHAR,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL
);
CREATE TABLE plugins (
    uuid VARCHAR PRIMARY KEY UNIQUE NOT NULL,
    name VARCHAR NOT NULL,
    version VARCHAR NOT NULL
);
CREATE TABLE protocols (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) UNIQUE NOT NULL,
    name VARCHAR NOT NULL UNIQUE,
    description VARCHAR,
    picture BLOB,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL
);
CREATE TABLE studies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) NOT NULL,
    plugin_uuid VARCHAR NOT NULL,
    study_type VARCHAR NOT NULL,
    patient_id INTEGER,
    institute_id INTEGER,
    creator_id INTEGER,
    last_modifier_id INTEGER,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL,
    notes VARCHAR,
    FOREIGN KEY (plugin_uuid) REFERENCES plugins (uuid),
    FOREIGN KEY (patient_id) REFERENCES patients (id),
    FOREIGN KEY (institute_id) REFERENCES institutes (id),
    FOREIGN KEY (creator_id) REFERENCES operators (id),
    FOREIGN KEY (last_modifier_id) REFERENCES operators (id)
);
CREATE TABLE studies_protocols (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    study_id INTEGER,
    protocol_id INTEGER,
    FOREIGN KEY (study_id) REFERENCES studies (id) ON DELETE CASCADE,
    FOREIGN KEY (protocol_id) REFERENCES protocols (id) ON DELETE CASCADE,
    CONSTRAINT association_study_protocol_unique UNIQUE (study_id, protocol_id)
);
CREATE TABLE tags (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vdx CHAR(16) NOT NULL UNIQUE,
    name VARCHAR NOT NULL UNIQUE,
    description VARCHAR,
    picture BLOB,
    creation_date DATETIME NOT NULL,
    modification_date DATETIME NOT NULL
);
CREATE TABLE systemtags_doctypes (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    systag_id INTEGER NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
    doctype VARCHAR NOT NULL
);
CREATE TABLE dicom_server (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    address TEXT NOT NULL,
    port INTEGER,
    username TEXT,
    password TEXT
);
INSERT INTO tags (id, id_vdx, name, description, creation_date, modification_date) VALUES (-1, 'X501', 'Anterior Left', 'description', '2010-01-01', '2010-01-01');
INSERT INTO tags (id, id_vdx, name, description, creation_date, modification_date) VALUES (-2, 'X502', 'Anterior Right', 'description', '2010-01-01', '2010-01-01');
INSERT INTO tags (id, id_vdx, name, description, creation_date, modification_date) VALUES (-3, 'X503', 'Posterior Left', 'description', '2010-01-01', '2010-01-01');
INSERT INTO tags (id, id_vdx, name, description, creation_date, modification_date) VALUES (-4, 'X504', 'Posterior Right', 'description', '2010-01-01', '2010-01-01');
INSERT INTO tags (id, id_vdx, name, description, creation_date, modification_date) VALUES (-5, 'X505', 'Lateral Left', 'description', '2010-01-01', '2010-01-01');
INSERT INTO tags (id, id_vdx, name, description, creation_date, modification_date) VALUES (-6, 'X506', 'Lateral Right', 'description', '2010-01-01', '2010-01-01');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-1, 'IMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-2, 'IMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-3, 'IMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-4, 'IMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-5, 'IMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-6, 'IMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-1, 'Plaque');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-2, 'Plaque');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-3, 'Plaque');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-4, 'Plaque');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-5, 'Plaque');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-6, 'Plaque');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-1, 'StiffnessAndIMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-2, 'StiffnessAndIMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-3, 'StiffnessAndIMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-4, 'StiffnessAndIMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-5, 'StiffnessAndIMT');
INSERT INTO systemtags_doctypes (systag_id, doctype) VALUES (-6, 'StiffnessAndIMT');
COMMIT TRANSACTION;
PRAGMA foreign_keys = on;
