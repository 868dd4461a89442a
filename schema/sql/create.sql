create table PLANTS (
  PLANT_ID integer not null primary key,
  NAME varchar(255) character set WIN1251 collate PXW_CYRL,
  FIRM_ID integer,
  CLI_KIND integer,
  SCHEM_ID integer,
  GDOORS blob sub_type 0 segment size 80)@
insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (0, 'Не определено', 0)@
create table TabOper (
  OPER_ID integer not null primary key,
  F_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  S_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  M_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  Nickname varchar(25) character set WIN1251 not null unique collate PXW_CYRL,
  PRIV varchar(255) character set WIN1251 collate PXW_CYRL,
  PASSW varchar(255) character set WIN1251 collate PXW_CYRL,
  SA char(1),
  PLANT_ID integer)@
insert into TabOper (OPER_ID, Nickname, PRIV, PASSW, SA, PLANT_ID) values (1, 'admin', '{ADMIN_PRIV}', '', '1', 0)@
create generator GEN_TabOper@
set generator GEN_TabOper to 2@
create table DEPARTMENT (
  CODE integer not null primary key,
  FULL_NAME varchar(255) character set WIN1251 collate PXW_CYRL,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL,
  CYPHER varchar(10) character set WIN1251 collate PXW_CYRL,
  DATE_START date,
  DATE_END date,
  PLANT_ID integer,
  COD_KONT integer,
  R_IN integer,
  P_IN integer,
  R_OUT integer,
  P_OUT integer,
  MAX_AB integer,
  LEVEL_KD smallint,
  DOORS blob sub_type 0 segment size 80)@
create table PROFESSION (
  PROFESSION_ID integer not null primary key,
  FULL_NAME varchar(100) character set WIN1251 collate PXW_CYRL,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL,
  CYPHER varchar(10) character set WIN1251 collate PXW_CYRL,
  DATE_START date,
  DATE_END date,
  PLANT_ID integer)@
create generator GEN_DEPJOB@
create table STRUCTURE (
  CHILD_ID integer not null,
  PARENT_ID integer,
  POS integer,
  PLANT_ID integer)@
create table STATE (
  CODE integer not null primary key,
  COD_DEP integer not null,
  PROFESSION_ID integer not null,
  LEVEL_KD smallint,
  COD_KONT integer,
  R_IN integer,
  P_IN integer,
  R_OUT integer,
  P_OUT integer,
  MAX_AB integer,
  DOORS blob sub_type 0 segment size 80)@
create generator STATE_GEN@
create trigger CREATE_STATECd for STATE
before insert position 0
as
begin
  new.CODE = gen_id(STATE_GEN, 1);
end@
create table AlienOrg (
  ORG_ID integer not null primary key,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL,
  DOORS blob sub_type 0 segment size 80,
  CLI_KIND integer,
  LEVEL_KD smallint,
  DATE_START date,
  DATE_END date)@
create generator GEN_AlienOrg@
create table PERSONNEL (
  USER_ID integer not null primary key,
  INDICATION char(1) default 0 not null,
  CLI_N integer,
  F_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  S_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  M_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  DEPARTMENT_ID integer,
  PROFESSION_ID integer,
  PLANT_ID integer,
  ORG_ID integer,
  JOB varchar(64) character set WIN1251 collate PXW_CYRL,
  TABN varchar(32) character set WIN1251 collate PXW_CYRL,
  NUM varchar(32) character set WIN1251 collate PXW_CYRL,
  CLI_KIND integer,
  W_PHONE varchar(10) character set WIN1251 collate PXW_CYRL,
  DATE_BRS date,
  H_ADDR varchar(64) character set WIN1251 collate PXW_CYRL,
  H_PHONE varchar(10) character set WIN1251 collate PXW_CYRL,
  M_PHONE varchar(20) character set WIN1251 collate PXW_CYRL,
  P_NUM varchar(50) character set WIN1251 collate PXW_CYRL,
  P_ISSUED varchar(200) character set WIN1251 collate PXW_CYRL,
  P_ISSUEDAY date,
  REGISTRATION varchar(100) character set WIN1251 collate PXW_CYRL,
  LEVEL_KD integer,
  CARD_STS smallint,
  GettingDATE date,
  LOST_KD varchar(2) character set WIN1251 collate PXW_CYRL,
  Decision varchar(100) character set WIN1251 collate PXW_CYRL,
  Black_LIst char(1),
  CELLPOSITION varchar(15) character set WIN1251 collate PXW_CYRL,
  NUMSCHEM integer,
  STATUS_ smallint)@
create generator GEN_PERSONNEL@
create index PERS_TABN on PERSONNEL (TABN)@
create table PERSONNEL_PHOTOS (
  USER_ID integer not null unique,
  PHOTO blob sub_type 0 segment size 80)@
create table HIST_PCARD (
  HIST_ID integer not null primary key,
  USER_ID integer not null,
  CLI_N integer,
  DATE_START date,
  CARD_STS smallint not null,
  DATE_END date,
  REASON char(1),
  CELLPOSITION varchar(15) character set WIN1251 collate PXW_CYRL,
  FIO_OPER varchar(70) character set WIN1251 collate PXW_CYRL,
  FIO_OPER_End varchar(70) character set WIN1251 collate PXW_CYRL)@
alter table HIST_PCARD add constraint fk_huser foreign key (USER_ID) references PERSONNEL (USER_ID) on delete cascade@
create generator GEN_HIST_PCARD@
alter table CLITYPES add INDICATION char(1)@
alter table CLITYPES add PREFCARD varchar(2) character set WIN1251 collate PXW_CYRL@
alter table CLITAB add CELLPOSITION varchar(15) character set WIN1251 collate PXW_CYRL@
create table OperFactors (
  TypeGuest integer,
  NameGuest varchar(64) character set WIN1251 collate PXW_CYRL,
  ErrStatus varchar(40) character set WIN1251 collate PXW_CYRL,
  DoUpdate char(1),
  LastMajVersion smallint,
  LastMinVersion smallint,
  LastRelease smallint,
  LastBuild integer,
  GDOORS blob sub_type 0 segment size 80,
  CliGuest char(1),
  GuestLevel smallint,
  FullDep char(1) default 0,
  NewVersionPass varchar(255) character set WIN1251 collate PXW_CYRL,
  VisReq char(1) default 0,
  GetImit char(1) default 0,
  GUEST_START date,
  GUEST_END date,
  LastBuildReq integer,
  NewRequestPass varchar(255) character set WIN1251 collate PXW_CYRL)@
create generator GEN_GuestCard@
create table PERS_HISTORY (
  CODE integer not null primary key,
  USER_ID integer not null,
  DATE_START date not null,
  DATE_END date,
  DEPARTMENT_ID integer,
  PROFESSION_ID integer,
  PLANT_ID integer,
  REASON smallint,
  NAKAZ varchar(50) character set WIN1251 collate PXW_CYRL)@
alter table PERS_HISTORY add constraint fk_phist foreign key (USER_ID) references PERSONNEL (USER_ID) on delete cascade@
create generator GEN_HISTORY@
create index CLI_HIST on PERS_HISTORY (USER_ID)@
create table DepCh (
  U_ID integer,
  DEPARTMENT_ID integer)@
alter table VISITORS add PASSPORT varchar(128) character set WIN1251 collate PXW_CYRL@
alter table VISITORS add WRPHONE char(1)@
alter table VISITORS add PLANT_ID integer@
alter table VISITORS add COMM varchar(255) character set WIN1251 collate PXW_CYRL@
create index VIS_FIND on VISITORS (FAMNAME)@
alter table CARDLOG add Nickname varchar(25) character set WIN1251 collate PXW_CYRL@
alter table CARDLOG add DEPARTMENT_ID integer@
alter table CARDLOG add ORG_ID integer@
alter table CARDLOG add DT_RETURN date@
alter table CARDLOG add FIO_OPER_RETURN varchar(180) character set WIN1251 collate PXW_CYRL@
alter table CARDLOG add COMP varchar(50) character set WIN1251 collate PXW_CYRL@
alter table CARDLOG add COMP_RETURN varchar(50) character set WIN1251 collate PXW_CYRL@
alter table CARDLOG add PLANT_ID integer@
alter table CARDLOG add WRPHONE char(1)@
alter table CARDLOG add COMM varchar(255) character set WIN1251 collate PXW_CYRL@
alter table CARDLOG add BLANK integer@
create table BP_REQUEST (
  N integer not null primary key,
  Give_DT date,
  Date_Start date,
  Date_End date,
  F_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  S_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  M_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  N_ORG varchar(100) character set WIN1251 collate PXW_CYRL,
  JOB varchar(100) character set WIN1251 collate PXW_CYRL,
  PASSPORT varchar(128) character set WIN1251 collate PXW_CYRL,
  WRPHONE varchar(1) character set WIN1251 collate PXW_CYRL,
  APPLIER integer,
  INDICATION char(1),
  APPDEPT integer,
  Use_DT date,
  OPERID integer,
  Nickname varchar(25) character set WIN1251 collate PXW_CYRL,
  COMMENT varchar(128) character set WIN1251 collate PXW_CYRL,
  Repeated smallint default 0,
  VIS char(1) default 0,
  PLANT_ID integer)@
create generator GEN_BPReq@
create index BP_VIS on BP_REQUEST (F_NAME)@
create index BP_DT on BP_REQUEST (DATE_START)@
create table BP_Black_LIst (
  N integer not null primary key,
  DT date,
  F_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  S_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  M_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  N_ORG varchar(100) character set WIN1251 collate PXW_CYRL,
  JOB varchar(100) character set WIN1251 collate PXW_CYRL,
  PASSPORT varchar(128) character set WIN1251 collate PXW_CYRL,
  Nickname varchar(25) character set WIN1251 collate PXW_CYRL,
  COMMENT varchar(255) character set WIN1251 collate PXW_CYRL,
  USER_ID integer,
  VST_ID integer,
  PLANT_ID integer)@
create generator GEN_BPBlack@
create trigger TR_BPBlack_N for BP_Black_LIst
active before insert position 0
as
begin
  new.N = gen_id(GEN_BPBlack, 1);
end@
create generator GEN_BP_NUM@
create table MODEL_BOOK (
  CODE integer not null primary key,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL)@
insert into MODEL_BOOK (CODE, NAME) values (1, 'ЗИЛ')@
insert into MODEL_BOOK (CODE, NAME) values (2, 'КРАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (3, 'КАМАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (4, 'ВАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (5, 'ГАЗЕЛЬ')@
insert into MODEL_BOOK (CODE, NAME) values (6, 'МАЗ')@
insert into MODEL_BOOK (CODE, NAME) values (7, 'ГАЗ')@
create table AUTO_BOOK (
  CODE integer not null primary key,
  NUM varchar(20) character set WIN1251 collate PXW_CYRL,
  TP char(1) default 1,
  CLI_N integer,
  F_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  S_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  M_NAME varchar(64) character set WIN1251 collate PXW_CYRL,
  PASSPORT varchar(100) character set WIN1251 collate PXW_CYRL,
  FIO_OWN varchar(180) character set WIN1251 collate PXW_CYRL,
  BLACK_LIST char(1) default 0,
  COD_MOD integer,
  PLANT_ID integer)@
create generator GEN_AUTO@
set generator GEN_AUTO to 8@
create table FREIGHT_BOOK (
  CODE integer not null primary key,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL,
  UNITS varchar(10) character set WIN1251 collate PXW_CYRL)@
create generator GEN_FREIGHT@
create table TYPE_DOC (
  CODE integer not null primary key,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL)@
insert into TYPE_DOC (CODE, NAME) values (1, 'накладная')@
insert into TYPE_DOC (CODE, NAME) values (2, 'письмо')@
insert into TYPE_DOC (CODE, NAME) values (3, 'требование')@
insert into TYPE_DOC (CODE, NAME) values (4, 'материальный пропуск')@
create generator GEN_TDOC@
set generator GEN_TDOC to 5@
create table PARTNERS_BOOK (
  CODE integer not null primary key,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL,
  FULL_NAME varchar(255) character set WIN1251 collate PXW_CYRL,
  ADDRESS varchar(255) character set WIN1251 collate PXW_CYRL,
  EDRPO varchar(25) character set WIN1251 collate PXW_CYRL,
  RS varchar(30) character set WIN1251 collate PXW_CYRL,
  MFO varchar(12) character set WIN1251 collate PXW_CYRL,
  BANK varchar(100) character set WIN1251 collate PXW_CYRL,
  NDS varchar(30) character set WIN1251 collate PXW_CYRL,
  PHONES varchar(255) character set WIN1251 collate PXW_CYRL,
  COMM varchar(255) character set WIN1251 collate PXW_CYRL)@
create generator GEN_PARTNERS@
create table CARDLOG_AUTO (
  CODE integer not null primary key,
  DT date,
  TP char(1),
  NUM varchar(20) character set WIN1251 not null collate PXW_CYRL,
  MARK varchar(64) character set WIN1251 collate PXW_CYRL,
  CLI_N integer,
  CARDCODE integer,
  NUMBER_ varchar(11) character set WIN1251 collate PXW_CYRL,
  FIO_DR varchar(180) character set WIN1251 collate PXW_CYRL,
  FIO_OWN varchar(180) character set WIN1251 collate PXW_CYRL,
  BRUTTO decimal(12,4),
  NETTO decimal(12,4),
  PACK decimal(12,4),
  ORG_ID integer,
  COD_PART integer,
  TRAILER varchar(20) character set WIN1251 collate PXW_CYRL,
  PURPOSE varchar(64) character set WIN1251 collate PXW_CYRL,
  DT_START date,
  DT_END date,
  DT_RETURN date,
  FIO_OPER varchar(180) character set WIN1251 collate PXW_CYRL,
  FIO_OPER_RETURN varchar(180) character set WIN1251 collate PXW_CYRL,
  COMP varchar(50) character set WIN1251 collate PXW_CYRL,
  KPP varchar(50) character set WIN1251 collate PXW_CYRL,
  COMP_RETURN varchar(50) character set WIN1251 collate PXW_CYRL,
  KPP_RETURN varchar(50) character set WIN1251 collate PXW_CYRL,
  REASON varchar(100) character set WIN1251 collate PXW_CYRL,
  SCHEME varchar(50) character set WIN1251 collate PXW_CYRL,
  BLANK integer,
  PLANT_ID integer,
  COMM varchar(255) character set WIN1251 collate PXW_CYRL,
  COMM_RETURN varchar(255) character set WIN1251 collate PXW_CYRL)@
create generator GEN_LOGAUTO@
create index ALOG_NUM on CARDLOG_AUTO (NUM)@
create generator GEN_AUTO_BP_NUM@
create table IMP_EXP_FREIGHT (
  CODE integer not null primary key,
  TP char(1),
  DT date not null,
  NUM_AUTO varchar(20) character set WIN1251 not null collate PXW_CYRL,
  COD_MOD integer,
  NUM_CARD varchar(20) character set WIN1251 collate PXW_CYRL,
  CLI_N integer,
  FIO_DR varchar(180) character set WIN1251 collate PXW_CYRL,
  FIO_FORW varchar(180) character set WIN1251 collate PXW_CYRL,
  COD_TYPE integer,
  NUM_DOC varchar(100) character set WIN1251 collate PXW_CYRL,
  COD_PART integer,
  DEPARTMENT_ID integer,
  ORG_ID integer,
  BRUTTO decimal(12,4),
  NETTO decimal(12,4),
  PACK decimal(12,4),
  COMM varchar(255) character set WIN1251 collate PXW_CYRL,
  FIO_OPER varchar(180) character set WIN1251 collate PXW_CYRL,
  KPP varchar(50) character set WIN1251 collate PXW_CYRL,
  COMP varchar(50) character set WIN1251 collate PXW_CYRL,
  RATIFY char(1) default 0,
  PLANT_ID integer)@
create generator GEN_IMP_EXP@
create index IMPEXP_DT on IMP_EXP_FREIGHT (DT)@
create index IMPEXP_NUM on IMP_EXP_FREIGHT (NUM_AUTO)@
create table POS_IMPEXP (
  CODE integer not null primary key,
  COD_IE integer not null,
  COD_FR integer not null,
  QUANTITY decimal(12,4))@
create generator GEN_POS_IMPEXP@
create table KPP (
  CODE integer not null primary key,
  COMP varchar(50) character set WIN1251 not null unique collate PXW_CYRL,
  NUM varchar(50) character set WIN1251 collate PXW_CYRL)@
create generator GEN_KPP@
create table SCHEME_KPP (
  CODE integer not null primary key,
  NAME varchar(64) character set WIN1251 not null collate PXW_CYRL,
  LEVEL_KD smallint,
  PLANT_ID integer,
  DOORS blob sub_type 0 segment size 80)@
create table SCHEME_KPP_STR (
  COD_SCH integer not null,
  COD_KPP integer not null)@
create unique index KPP_SCH on SCHEME_KPP_STR (COD_SCH, COD_KPP)@
create table AUTO_BLACK_LIST (
  CODE integer not null primary key,
  COD_AUTO integer,
  NUM varchar(20) character set WIN1251 collate PXW_CYRL,
  MARK varchar(64) character set WIN1251 collate PXW_CYRL,
  FIO_OWN varchar(180) character set WIN1251 collate PXW_CYRL,
  DT date,
  FIO_OPER varchar(180) character set WIN1251 collate PXW_CYRL,
  COMM varchar(255) character set WIN1251 collate PXW_CYRL)@
create generator GEN_AutoBlack@
create table CARD_RETURN (
  SNSN integer not null unique,
  EV_N integer not null)@
create table GEN_NUMCARD (
  CLI_KIND integer not null unique,
  LASTNUM integer not null)@
create table HIST_USER (
  CODE integer not null primary key,
  DT date,
  COD_EVENT smallint not null,
  NUM_KD varchar(8),
  USER_ID integer,
  FIO_USER varchar(200) character set WIN1251 collate PXW_CYRL,
  UIN varchar(32) character set WIN1251 collate PXW_CYRL,
  AUTO_NUM varchar(70) character set WIN1251 collate PXW_CYRL,
  FIO_OPER varchar(70) character set WIN1251 collate PXW_CYRL,
  EVENT_ varchar(255) character set WIN1251 collate PXW_CYRL,
  COMM varchar(255) character set WIN1251 collate PXW_CYRL)@
create generator GEN_HIST_User@
create index IHID_USER on HIST_USER (USER_ID)@
create index IHNUM_KD on HIST_USER (NUM_KD)@
alter table AUTO_BOOK add constraint fk_automod foreign key (COD_MOD) references MODEL_BOOK (CODE)@
alter table CARDLOG_AUTO add constraint fk_logpart foreign key (COD_PART) references PARTNERS_BOOK (CODE)@
alter table IMP_EXP_FREIGHT add constraint fk_iemod foreign key (COD_MOD) references MODEL_BOOK (CODE)@
alter table IMP_EXP_FREIGHT add constraint fk_tpie foreign key (COD_TYPE) references TYPE_DOC (CODE)@
alter table IMP_EXP_FREIGHT add constraint fk_partie foreign key (COD_PART) references PARTNERS_BOOK (CODE)@
alter table POS_IMPEXP add constraint fk_posie foreign key (COD_IE) references IMP_EXP_FREIGHT (CODE) on delete cascade@
alter table POS_IMPEXP add constraint fk_frtie foreign key (COD_FR) references FREIGHT_BOOK (CODE)@
alter table SCHEME_KPP_STR add constraint fk_schstr foreign key (COD_SCH) references SCHEME_KPP (CODE) on delete cascade@
alter table SCHEME_KPP_STR add constraint fk_kpp foreign key (COD_KPP) references KPP (CODE)@
alter table CARDLOG add FIO_APPLIER varchar(180) character set WIN1251 collate PXW_CYRL@
create view ListUsers (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, PLANT_ID,
  DEPARTMENT_ID, PROFESSION_ID, ORG_ID, JOB, TABN, NUM, CLI_KIND, W_PHONE, DATE_BRS,
  H_ADDR, H_PHONE, M_PHONE, P_NUM, P_ISSUED, P_ISSUEDAY, REGISTRATION, LEVEL_KD,
  CARD_STS, GettingDATE, LOST_KD, Decision, Black_LIST, DepN, JobN, OrgN, KIND_OPIS,
  CODE, NUM_KD, LREAL, CELLPOSITION)
as
select p.USER_ID, p.INDICATION, p.CLI_N, p.F_NAME, p.S_NAME, p.M_NAME, p.PLANT_ID,
  p.DEPARTMENT_ID, p.PROFESSION_ID, p.ORG_ID, p.JOB, p.TABN, p.NUM, p.CLI_KIND, p.W_PHONE, p.DATE_BRS,
  p.H_ADDR, p.H_PHONE, p.M_PHONE, p.P_NUM, p.P_ISSUED, p.P_ISSUEDAY, p.REGISTRATION, p.LEVEL_KD,
  p.CARD_STS, p.GettingDATE, p.LOST_KD, p.Decision, p.Black_LIst, d.NAME, f.NAME, o.NAME, t.KIND_OPIS,
  c.CODE, c.NUM_KD, c.LEVEL_KD, p.CELLPOSITION
from PERSONNEL p
  left join CLITYPES t on t.CLI_KIND = p.CLI_KIND
  left join DEPARTMENT d on d.CODE = p.DEPARTMENT_ID
  left join PROFESSION f on f.PROFESSION_ID = p.PROFESSION_ID
  left join AlienOrg o on o.ORG_ID = p.ORG_ID
  left join CLITAB c on c.N = p.CLI_N@
