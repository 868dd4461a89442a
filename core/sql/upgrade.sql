alter table OperFactors add LastMajVersion smallint@
alter table OperFactors add LastMinVersion smallint@
alter table OperFactors add VisReq char(1) default 0@
alter table OperFactors add GetImit char(1) default 0@

alter table AlienOrg add LEVEL_KD smallint@

alter table BP_Black_LIst add USER_ID integer@
alter table BP_Black_LIst add VST_ID integer@

alter table VISITORS add COMM varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@

alter table CARDLOG add DT_RETURN date@
alter table CARDLOG add FIO_OPER_RETURN varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG add COMP varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG add COMP_RETURN varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG add WRPHONE char(1)@
alter table CARDLOG add COMM varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG add BLANK integer@

create generator GEN_BP_NUM@
alter table BP_REQUEST add VIS char(1) default 0@

create table MODEL_BOOK (CODE integer not null primary key, NAME varchar(64) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL)@
insert into MODEL_BOOK (CODE, NAME) values (1, 'ЗИЛ')@
insert into MODEL_BOOK (CODE, NAME) values (2, 'КРАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (3, 'КАМАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (4, 'ВАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (5, 'ГАЗЕЛЬ')@
insert into MODEL_BOOK (CODE, NAME) values (6, 'МАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (7, 'ГАЗ')@

create table AUTO_BOOK (CODE integer not null primary key, NUM varchar(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL, TP char(1) default 1, CLI_N integer, F_NAME varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL, COD_MOD integer)@
alter table AUTO_BOOK add S_NAME varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table AUTO_BOOK add M_NAME varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table AUTO_BOOK add PASSPORT varchar(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table AUTO_BOOK add FIO_OWN varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table AUTO_BOOK add BLACK_LIST char(1) default 0@
create generator GEN_AUTO@
execute block as begin if (gen_id(GEN_AUTO, 0) < 8) then execute statement 'set generator GEN_AUTO to 8'; end@

create table FREIGHT_BOOK (CODE integer not null primary key, NAME varchar(64) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL, UNITS varchar(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL)@
create generator GEN_FREIGHT@

create table TYPE_DOC (CODE integer not null primary key, NAME varchar(64) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL)@
insert into TYPE_DOC (CODE, NAME) values (1, 'накладная')@
insert into TYPE_DOC (CODE, NAME) values (2, 'письмо')@
insert into TYPE_DOC (CODE, NAME) values (3, 'требование')@
insert into TYPE_DOC (CODE, NAME) values (4, 'материальный пропуск')@
create generator GEN_TDOC@
execute block as begin if (gen_id(GEN_TDOC, 0) < 5) then execute statement 'set generator GEN_TDOC to 5'; end@

create table PARTNERS_BOOK (CODE integer not null primary key, NAME varchar(64) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL, FULL_NAME varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL, ADDRESS varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL)@
alter table PARTNERS_BOOK add EDRPO varchar(25) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PARTNERS_BOOK add RS varchar(30) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PARTNERS_BOOK add MFO varchar(12) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PARTNERS_BOOK add BANK varchar(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PARTNERS_BOOK add NDS varchar(30) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PARTNERS_BOOK add PHONES varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PARTNERS_BOOK add COMM varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
create generator GEN_PARTNERS@

create table CARDLOG_AUTO (CODE integer not null primary key, DT date, TP char(1), NUM varchar(20) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL, MARK varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL, CLI_N integer, CARDCODE integer, NUMBER_ varchar(11) CHARACTER SET WIN1251 COLLATE PXW_CYRL, BRUTTO decimal(12,4), NETTO decimal(12,4))@
alter table CARDLOG_AUTO add PACK decimal(12,4)@
alter table CARDLOG_AUTO add FIO_DR varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add FIO_OWN varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add ORG_ID integer@
alter table CARDLOG_AUTO add COD_PART integer@
alter table CARDLOG_AUTO add TRAILER varchar(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add PURPOSE varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add DT_START date@
alter table CARDLOG_AUTO add DT_END date@
alter table CARDLOG_AUTO add DT_RETURN date@
alter table CARDLOG_AUTO add FIO_OPER varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add FIO_OPER_RETURN varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add COMP varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add KPP varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add COMP_RETURN varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add KPP_RETURN varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add REASON varchar(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add SCHEME varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add BLANK integer@
alter table CARDLOG_AUTO add COMM varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CARDLOG_AUTO add COMM_RETURN varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
create generator GEN_LOGAUTO@
create index ALOG_NUM on CARDLOG_AUTO (NUM)@
create generator GEN_AUTO_BP_NUM@

create table IMP_EXP_FREIGHT (CODE integer not null primary key, TP char(1), DT date not null, NUM_AUTO varchar(20) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL, COD_MOD integer, NUM_CARD varchar(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL, CLI_N integer)@
alter table IMP_EXP_FREIGHT add FIO_DR varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add FIO_FORW varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add COD_TYPE integer@
alter table IMP_EXP_FREIGHT add NUM_DOC varchar(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add COD_PART integer@
alter table IMP_EXP_FREIGHT add DEPARTMENT_ID integer@
alter table IMP_EXP_FREIGHT add ORG_ID integer@
alter table IMP_EXP_FREIGHT add BRUTTO decimal(12,4)@
alter table IMP_EXP_FREIGHT add NETTO decimal(12,4)@
alter table IMP_EXP_FREIGHT add PACK decimal(12,4)@
alter table IMP_EXP_FREIGHT add COMM varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add FIO_OPER varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add KPP varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add COMP varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table IMP_EXP_FREIGHT add RATIFY char(1) default 0@
create generator GEN_IMP_EXP@
create index IMPEXP_DT on IMP_EXP_FREIGHT (DT)@
create index IMPEXP_NUM on IMP_EXP_FREIGHT (NUM_AUTO)@

create table POS_IMPEXP (CODE integer not null primary key, COD_IE integer not null, COD_FR integer not null, QUANTITY decimal(12,4))@
create generator GEN_POS_IMPEXP@

create table KPP (CODE integer not null primary key, COMP varchar(50) CHARACTER SET WIN1251 not null unique COLLATE PXW_CYRL, NUM varchar(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL)@
create generator GEN_KPP@

create table SCHEME_KPP (CODE integer not null primary key, NAME varchar(64) CHARACTER SET WIN1251 not null COLLATE PXW_CYRL, LEVEL_KD smallint, DOORS blob sub_type 0 segment size 80)@
create table SCHEME_KPP_STR (COD_SCH integer not null, COD_KPP integer not null)@
create unique index KPP_SCH on SCHEME_KPP_STR (COD_SCH, COD_KPP)@

create table AUTO_BLACK_LIST (CODE integer not null primary key, COD_AUTO integer, NUM varchar(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL, MARK varchar(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL, FIO_OWN varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL)@
alter table AUTO_BLACK_LIST add DT date@
alter table AUTO_BLACK_LIST add FIO_OPER varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table AUTO_BLACK_LIST add COMM varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
create generator GEN_AutoBlack@

alter table AUTO_BOOK add constraint fk_automod foreign key (COD_MOD) references MODEL_BOOK (CODE)@
alter table CARDLOG_AUTO add constraint fk_logpart foreign key (COD_PART) references PARTNERS_BOOK (CODE)@
alter table IMP_EXP_FREIGHT add constraint fk_iemod foreign key (COD_MOD) references MODEL_BOOK (CODE)@
alter table IMP_EXP_FREIGHT add constraint fk_tpie foreign key (COD_TYPE) references TYPE_DOC (CODE)@
alter table IMP_EXP_FREIGHT add constraint fk_partie foreign key (COD_PART) references PARTNERS_BOOK (CODE)@
alter table POS_IMPEXP add constraint fk_posie foreign key (COD_IE) references IMP_EXP_FREIGHT (CODE) on delete cascade@
alter table POS_IMPEXP add constraint fk_frtie foreign key (COD_FR) references FREIGHT_BOOK (CODE)@
alter table SCHEME_KPP_STR add constraint fk_schstr foreign key (COD_SCH) references SCHEME_KPP (CODE) on delete cascade@
alter table SCHEME_KPP_STR add constraint fk_kpp foreign key (COD_KPP) references KPP (CODE)@

alter table CLITYPES add PREFCARD varchar(2) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table CLITAB add CELLPOSITION varchar(15) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table HIST_PCARD add CELLPOSITION varchar(15) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PERSONNEL add CELLPOSITION varchar(15) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table PERSONNEL add NUMSCHEM integer@
alter table BP_REQUEST add Repeated smallint default 0@
alter table OperFactors add LastBuildReq integer@
alter table OperFactors add NewRequestPass varchar(255) CHARACTER SET WIN1251 COLLATE PXW_CYRL@
alter table DEPARTMENT add LEVEL_KD smallint@

update BP_REQUEST set Repeated=0 where Repeated is null@
update DEPARTMENT set LEVEL_KD=1 where LEVEL_KD is null@

